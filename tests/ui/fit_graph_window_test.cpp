// The fit graphics window and the page outputs on Qt, offscreen: files, clipboard, window rules, commands.
#include "ui/fit_graph_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <fstream>
#include <iterator>

#include "core/commands.h"
#include "display/page_output.h"
#include "fit/profile_model.h"
#include "tests/support/scripted_platform.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/qt_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// A scan with one fitted peak at 25° between 20° and 30°.
void MakeFittedScan(Workspace& ws) {
  TScan& s = ws.Scan;
  // 201 points at a step of 0.05 run from 20 to 20 + 200 * 0.05 = 30, so FirstAngle, LastAngle and
  // the displayed X range below depend on this count.
  s.Count = 201;
  ws.Fit.PeakCount = 1;
  TPeak& p = ws.Fit.Peaks[0];
  p.Position = 25;
  p.Intensity = 800;
  p.WhmLeft = p.WhmRight = 0.3f;
  p.ExpoLeft = p.ExpoRight = 1.5f;
  ws.Fit.Background = {0, 0, 0, 50};
  // The peak and background values must be complete before this call, because the loop below
  // evaluates the model from Fit.Params and not from Peaks.
  PeaksToParams(ws);
  // Scratch space for the derivatives, one entry larger than the 10 passed to the model. Its
  // contents are discarded; the intensity is what the scan keeps.
  std::vector<float> dyda(11);
  for (int i = 0; i < s.Count; ++i) {
    s.Angles[i] = 20 + 0.05f * static_cast<float>(i);
    ProfileModel(ProfileOptionsOf(ws), s.Angles[i], ws.Fit.Params.data(), s.Intensities[i], dyda.data(), 10);
  }
  s.FirstAngle = 20;
  s.LastAngle = 30;
  s.Path = "/data/quartz_peak.dfa";
  // The fit range lies inside the scan, 22 to 28 within 20 to 30, so the two pages start at
  // different angles. The file test relies on this when it looks for 20 on one page and 22 on the
  // other.
  ws.Fit.FitLow = 22;
  ws.Fit.FitHigh = 28;
  ws.State.NoData = false;
  ws.State.DispXMin = 20;
  ws.State.DispXMax = 30;
  ws.State.DispYMin = 0;
  ws.State.DispYMax = 1000;
  ws.State.XScale = 58;
  ws.State.YScale = 0.358f;
  ws.State.XTickStep = 1;
  ws.State.YTickStep = 100;
}

// Reads in binary mode so that PDF bytes arrive unchanged. A file that cannot be opened gives an
// empty string, which the callers notice through their size or content checks.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FitGraphWindowTest : ::testing::Test {
  Workspace ws;
  TempDir dir;
  void SetUp() override { MakeFittedScan(ws); }
};

TEST_F(FitGraphWindowTest, BothPagesWriteSvgAndPdfFiles) {
  QtPlatform platform;
  struct TCase {
    TOutputPage Page;
    const char* Name;
    const char* Marker;  // a text only that page draws
  } cases[] = {{TOutputPage::ScanPlot, "scan", "20"}, {TOutputPage::FitPage, "fit", "22"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const char* ext : {".svg", ".pdf"}) {
      const std::string path = dir.File(std::string(c.Name) + ext);
      // Takes the place of the file dialog: the three arguments are ignored and the prepared path
      // is returned, so the two passes over a page differ just in the extension.
      CMWritePageFile(c.Page, ws, platform, [&](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>(path);
      });
      const std::string content = ReadAll(path);
      ASSERT_GT(content.size(), 1000u) << ext;
      if (std::string(ext) == ".pdf") {
        EXPECT_EQ(content.substr(0, 5), "%PDF-");
      } else {
        EXPECT_NE(content.find("<svg"), std::string::npos);
        EXPECT_NE(content.find("File: /data/quartz_peak.dfa"), std::string::npos);
        // The enclosing brackets make the marker the whole text of an element. A 20 inside a
        // coordinate attribute or a longer label does not match.
        EXPECT_NE(content.find(std::string(">") + c.Marker + "<"), std::string::npos);
      }
    }
  }
}

TEST_F(FitGraphWindowTest, ClipboardReceivesSvgAndAnImage) {
  QtPlatform platform;
  // Whatever an earlier test left on the clipboard must go first, or the checks below could pass
  // without a copy.
  QGuiApplication::clipboard()->clear();
  CMCopyPage(TOutputPage::FitPage, ws, platform);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
  EXPECT_TRUE(svg.contains("File: /data/quartz_peak.dfa"));
  ASSERT_TRUE(data->hasImage());
  const QImage image = qvariant_cast<QImage>(data->imageData());
  EXPECT_FALSE(image.isNull());
}

TEST_F(FitGraphWindowTest, MenuAndWindowCommandsSetFitShown) {
  ScriptedPlatform platform;
  TFitGraphWindow window(ws, platform, nullptr);
  EXPECT_EQ(window.windowTitle(), "Fit result");
  EXPECT_EQ(window.menuBar()->objectName(), "MENU_1");
  ASSERT_NE(window.Action(cmd::kFitPageCopy), nullptr);
  EXPECT_EQ(window.Action(cmd::kFitPageCopy)->text(), "Copy to Clipboard");
  EXPECT_EQ(window.Action(fitwin::kMinimize)->text(), "Minimize");
  EXPECT_TRUE(window.Parked());

  // FitShown is reset before each command, so each one has to set it itself. Minimize sets it too
  // although it parks the window, which shows that the flag and Parked() are separate states.
  for (int id : {fitwin::kNormal, fitwin::kMaximize, fitwin::kMinimize}) {
    ws.State.FitShown = false;
    window.Action(id)->trigger();
    EXPECT_EQ(ws.State.FitShown, 1) << id;
    EXPECT_EQ(window.Parked(), id == fitwin::kMinimize) << id;
  }

  // Starts from an unparked window with FitShown set, so the key press alone accounts for both
  // changes checked below. sendEvent delivers it before returning, without an event loop.
  window.Action(fitwin::kNormal)->trigger();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(&window, &key);
  EXPECT_EQ(ws.State.FitShown, 0);
  EXPECT_TRUE(window.Parked());

  // Shown again (after a fit): at the fit's placement, 0.8 of the screen.
  window.show();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(window.geometry().topLeft(), QPoint(10, 20));
  // Integer arithmetic as in a width of 800 giving 800 * 8 / 10 = 640; multiplying first avoids
  // the 0 that 8 / 10 would give.
  EXPECT_EQ(window.width(), screen.width() * 8 / 10);
}

TEST_F(FitGraphWindowTest, DrawsOnlyWhileShownWithData) {
  ScriptedPlatform platform;
  TFitGraphWindow window(ws, platform, nullptr);
  window.Action(fitwin::kNormal)->trigger();
  // One fixed size for the three grabs, since images of different sizes would compare unequal
  // whatever was drawn.
  window.View()->resize(640, 480);
  const QImage shown = window.View()->grab().toImage();
  ws.State.FitShown = false;
  const QImage hidden = window.View()->grab().toImage();
  EXPECT_NE(shown, hidden);
  // FitShown is on again, so NoData is the one condition left that can blank the page. The result
  // must match the hidden page pixel for pixel.
  ws.State.FitShown = true;
  ws.State.NoData = true;
  EXPECT_EQ(window.View()->grab().toImage(), hidden);
}

TEST_F(FitGraphWindowTest, MainWindowGetsTheOutputAndEditorCommands) {
  ScriptedPlatform platform;
  TFitWindow main(ws, platform);
  InstallFitGraphics(main);
  for (int id : {cmd::kPrint, cmd::kPrinterSetup, cmd::kMetafileScan, cmd::kCopyScan, cmd::kEditPeaks,
                 cmd::kShowFitGraphics, cmd::kFitPageMetafile, cmd::kFitPageCopy})
    EXPECT_TRUE(main.Commands().Has(id)) << id;
  // The cast gives null for a missing child as well as for a child of another class, so this
  // checks both.
  EXPECT_NE(qobject_cast<TFitGraphWindow*>(main.Child(TChildWindow::FitGraphics)), nullptr);

  // A failing clipboard makes the copy command open a message box, and the queued answer closes
  // it.
  platform.ClipboardWorks = false;
  platform.MessageAnswers.push_back(TMsgResult::Ok);
  main.RunCommand(cmd::kCopyScan);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, kClipboardWriteFailedText);

  ws.State.FitShown = false;
  main.RunCommand(cmd::kShowFitGraphics);
  EXPECT_EQ(ws.State.FitShown, 1);
}

}  // namespace
}  // namespace oreval
