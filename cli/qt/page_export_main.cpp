// oreval-page-export: the batch tool's PDF and PNG pages, drawn by Qt's painter from a page recording.
// A program of its own so that the batch tool itself never loads Qt.
#include <QGuiApplication>
#include <cctype>
#include <clocale>
#include <iostream>
#include <iterator>
#include <string>

#include "display/page_recording.h"
#include "ui/qpainter_surface.h"

namespace {

constexpr int kExitOk = 0, kExitFailure = 1, kExitUsage = 2;

bool IsPictureOutput(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "pdf" || ext == "png";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !IsPictureOutput(argv[1])) {
    std::cerr << "usage: oreval-page-export OUT.pdf|OUT.png < RECORDING\n"
                 "Draws the page recorded by oreval-batch (read from standard input) into OUT.\n";
    return kExitUsage;
  }
  const std::string recording(std::istreambuf_iterator<char>(std::cin), {});
  const std::string path = argv[1];
  // Checked whole before anything is drawn, so a bad recording never replaces an existing file.
  oreval::PageRecorder check;
  if (!oreval::ReplayPage(recording, check)) {
    std::cerr << "oreval-page-export: the page recording is malformed\n";
    return kExitFailure;
  }

  // Fonts and painting need a GUI application; the offscreen platform needs no display. Qt's own
  // start-up notes are not for our users.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  int qtArgc = 3;
  char name[] = "oreval-page-export", option[] = "-platform", platform[] = "offscreen";
  char* qtArgv[] = {name, option, platform, nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  std::setlocale(LC_NUMERIC, "C");

  const bool written = oreval::WritePageToFile(
      [&](oreval::Surface& surface) { oreval::ReplayPage(recording, surface); }, QString::fromStdString(path));
  if (!written) {
    std::cerr << path << ": cannot be written\n";
    return kExitFailure;
  }
  return kExitOk;
}
