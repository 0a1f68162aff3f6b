// PDF and PNG pages for the batch tool: Qt's painter on its offscreen platform, confined to page export.
#include <QGuiApplication>
#include <clocale>

#include "ui/qpainter_surface.h"

namespace oreval::batch {

bool WritePageWithQt(const PagePainter& page, const std::string& path) {
  if (QGuiApplication::instance()) return WritePageToFile(page, QString::fromStdString(path));
  // Fonts and painting need a GUI application; the offscreen platform needs no display. It lives only
  // for this export, so nothing of Qt outlives main(). Qt's own start-up notes are not for our users.
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  int argc = 3;
  char name[] = "oreval-batch", option[] = "-platform", platform[] = "offscreen";
  char* argv[] = {name, option, platform, nullptr};
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const bool written = WritePageToFile(page, QString::fromStdString(path));
  qInstallMessageHandler(previous);
  return written;
}

}  // namespace oreval::batch
