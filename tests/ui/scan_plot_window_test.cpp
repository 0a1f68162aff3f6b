// The scan plot in the main window, offscreen: painting at two window sizes, mouse through the page
// mapping, zoom overlay, toolbar, range and derivative dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "core/commands.h"
#include "core/numtext.h"
#include "display/scales.h"
#include "tests/support/sample_scans.h"
#include "tests/support/scripted_platform.h"
#include "ui/derivative_dialog.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/range_dialog.h"
#include "ui/scan_plot_controller.h"
#include "ui/status_line.h"
#include "ui/toolbar_window.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Follows Qt's rules for mouse events: a release no longer lists its button as held, and a move
// names no button of its own but keeps the held one. A move with NoButton is therefore plain
// hovering, and one with LeftButton is a drag.
void Mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

void Click(QWidget* target, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(target, QEvent::MouseButtonPress, at, button);
  Mouse(target, QEvent::MouseButtonRelease, at, button);
}

// plot is taken from the window and so must be declared after it. The pointer belongs to the
// window's side; the tests never delete it.
struct ScanPlotWindowTest : ::testing::Test {
  Workspace ws;
  ScriptedPlatform platform;
  TFitWindow window{ws, platform};
  TScanPlotController* plot = window.PlotController();
  TempDir dir;

  void SetUp() override {
    ws.Settings.StartDir = dir.Path();
    ws.Scan.Dir = dir.Path();
    ws.State.PaintHold = false;
  }
  // Loads the two-peak sample through F5; false when the sample is missing.
  bool LoadSample() {
    // An empty path means that the sample is absent; the tests then skip instead of failing.
    const std::string sample = testing::CopySample(dir, "demo_two_peaks.xy");
    if (sample.empty()) return false;
    ws.Scan.FileFormat = 3;
    platform.FileAnswers.push_back(sample);
    window.RunCommand(cmd::kLoadNew);
    return !ws.State.NoData;
  }
  // The events are processed so that layout and painting are done before a test reads the page
  // transform. Points from At hold for the current size and must be computed after this call.
  void ShowAt(int width, int height) {
    window.resize(width, height);
    window.show();
    QCoreApplication::processEvents();
  }
  TPageView* Page() { return window.Page(); }
  // View pixels of the angle (and a count) under which a click must land.
  QPointF At(double angle, double count = 0) {
    // Plot coordinates times 3 are page coordinates, for example plot y 180 is page y 540. The
    // page transform then leads to view pixels, so a click made here goes back through the same
    // mapping.
    const double px = 3 * AngleToPlotX(ws, angle);
    const double py = 3 * CountToPlotY(ws, count);
    return plot->PageTransform().map(QPointF(px, py));
  }
};

TEST_F(ScanPlotWindowTest, CurveLiesInsideTheDataFrameAtTwoWindowSizes) {
  if (!LoadSample()) GTEST_SKIP() << "sample scan missing";
  // When the variable names a folder, the pictures are also saved there for viewing; the checks
  // are the same either way.
  const char* out = std::getenv("OREVAL_TEST_OUTPUT");
  for (const QSize size : {QSize(1024, 768), QSize(1600, 1000)}) {
    SCOPED_TRACE(size.width());
    ShowAt(size.width(), size.height());
    const QImage image = Page()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (out) {
      image.save(QString("%1/scan_plot_%2x%3.png").arg(out).arg(size.width()).arg(size.height()));
      window.grab().save(QString("%1/main_window_%2x%3.png").arg(out).arg(size.width()).arg(size.height()));
    }
    // The page is fitted with equal scales: its frame maps to device pixels by the same transform.
    const QTransform t = plot->PageTransform();
    // Equal scales on both axes keep the page's proportions at window sizes of different shape.
    EXPECT_NEAR(t.m11(), t.m22(), 1e-9);
    const QRectF frame = t.mapRect(QRectF(QPointF(120, 60), QPointF(1860, 1143)));
    // On a dense screen the grabbed image has more pixels than the view; dividing by this ratio
    // brings them back to the coordinates of the frame.
    const double dpr = image.devicePixelRatio();
    int red = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Accepts strong red alone, so that black lines, the white ground and pale edge pixels are
        // not taken for the curve.
        if (c.red() < 200 || c.green() > 90 || c.blue() > 90) continue;
        ++red;
        // The margin of 1.5 pixels leaves room for the width of the line and its smoothed edge.
        if (!frame.adjusted(-1.5, -1.5, 1.5, 1.5).contains(QPointF(x / dpr, y / dpr))) ++outside;
      }
    }
    // Without a minimum of red pixels an empty plot would pass the check for none outside.
    EXPECT_GT(red, 500);
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(ScanPlotWindowTest, RangeAndPeakClicksLandOnTheAngleUnderThePointer) {
  if (!LoadSample()) GTEST_SKIP() << "sample scan missing";
  for (const QSize size : {QSize(900, 700), QSize(1600, 1000)}) {
    SCOPED_TRACE(size.width());
    ShowAt(size.width(), size.height());
    // One pixel is this many degrees at this size.
    const double tolerance = 1.5 / (plot->PageTransform().m11() * 3 * ws.State.XScale);
    // The tolerance above is 1.5 pixels turned into degrees: pixels per page unit, times 3 page
    // units per plot unit, times XScale plot units per degree.
    window.RunCommand(cmd::kRangeByMouse);
    Click(Page(), At(37));
    Click(Page(), At(45.5));
    EXPECT_NEAR(ws.Fit.FitLow, 37, tolerance);
    EXPECT_NEAR(ws.Fit.FitHigh, 45.5, tolerance);
    EXPECT_EQ(ws.Fit.NoRange, 0);

    // The workspace lives through both sizes, so the peak of the first pass has to go before the
    // count is checked again.
    ws.Fit.PeakCount = 0;
    window.RunCommand(cmd::kSelectPeaks);
    Click(Page(), At(38.4));
    // The right button adds no peak at 44.6, which is why the count stays at 1.
    Click(Page(), At(44.6), Qt::RightButton);  // ends the picking
    ASSERT_EQ(ws.Fit.PeakCount, 1);
    EXPECT_NEAR(ws.Fit.Peaks[0].Position, 38.4, tolerance);
    EXPECT_EQ(ws.State.StatusText, PaddedStatus("Start fit!<F10>"));
  }
}

TEST_F(ScanPlotWindowTest, ZoomDragsAnOverlayAndNarrowsTheDisplay) {
  if (!LoadSample()) GTEST_SKIP() << "sample scan missing";
  ShowAt(1200, 900);
  const float yMin = ws.State.DispYMin;
  // The drag starts on the zero line at 40 degrees and ends 200 pixels higher at 42, so its end
  // lies above its start.
  const QPointF from = At(40, 0), to = At(42, 0) - QPointF(0, 200);
  Mouse(Page(), QEvent::MouseButtonPress, from, Qt::LeftButton);
  ASSERT_TRUE(plot->Overlay()->isVisible());
  Mouse(Page(), QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  Mouse(Page(), QEvent::MouseMove, to, Qt::LeftButton);
  // The band is compared after normalized(), since the drag runs upwards and the raw rectangle
  // would have a negative height.
  EXPECT_EQ(plot->Overlay()->Band(), QRect(from.toPoint(), to.toPoint()).normalized());
  Mouse(Page(), QEvent::MouseButtonRelease, to, Qt::LeftButton);
  EXPECT_FALSE(plot->Overlay()->isVisible());
  // After the zoom the frame's 580 plot units (page x 120 to 1860, divided by 3) span 2 degrees,
  // which makes 290 units per degree.
  const double tolerance = 1.5 / (plot->PageTransform().m11() * 3 * 290);
  EXPECT_NEAR(ws.State.DispXMin, 40, 0.01 + tolerance);
  EXPECT_NEAR(ws.State.DispXMax, 42, 0.01 + tolerance);
  EXPECT_GT(ws.State.DispYMax, yMin);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("unzoom with right mouse button!"));

  // A drag of a few pixels is a click: nothing changes; the right button unzooms.
  const float xMin = ws.State.DispXMin;
  // The pointer moves 14 pixels across and 200 down. The drag still counts as a click, so the
  // height alone does not make it a zoom.
  Mouse(Page(), QEvent::MouseButtonPress, QPointF(300, 300), Qt::LeftButton);
  Mouse(Page(), QEvent::MouseButtonRelease, QPointF(314, 500), Qt::LeftButton);
  EXPECT_EQ(ws.State.DispXMin, xMin);
  Click(Page(), QPointF(300, 300), Qt::RightButton);
  // Unzooming goes back to the start of the scan, compared exactly because the value is taken over
  // and not computed from pixels.
  EXPECT_EQ(ws.State.DispXMin, ws.Scan.FirstAngle);
}

TEST_F(ScanPlotWindowTest, MovingThePointerUpdatesTheReadout) {
  if (!LoadSample()) GTEST_SKIP() << "sample scan missing";
  ShowAt(1024, 768);
  // No button is held, so this is hovering. For 40 degrees and a wavelength near 1.54 Bragg's law
  // gives d = 1.54 / (2 sin 20°) = 2.25, the value looked for below.
  Mouse(Page(), QEvent::MouseMove, At(40), Qt::NoButton);
  EXPECT_TRUE(window.StatusLine()->Readout().startsWith(" Angle: 040.0"))
      << window.StatusLine()->Readout().toStdString();
  EXPECT_TRUE(window.StatusLine()->Readout().contains(QString::fromUtf8("d:  2.25")));
}

TEST_F(ScanPlotWindowTest, ToolbarButtonsRunTheirCommands) {
  if (!LoadSample()) GTEST_SKIP() << "sample scan missing";
  ShowAt(1024, 768);
  auto* bar = qobject_cast<TToolbarWindow*>(window.Child(TChildWindow::Toolbar));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parentWidget(), window.centralWidget());
  EXPECT_EQ(bar->size(), QSize(284, 48));

  // Pressed on 3, released on 4: nothing.
  Mouse(bar, QEvent::MouseButtonPress, bar->ButtonCentre(3), Qt::LeftButton);
  EXPECT_TRUE(bar->Model().DrawnPressed(3));
  if (const char* out = std::getenv("OREVAL_TEST_OUTPUT")) {
    // Three times the size with a pixel ratio of 3 draws the same toolbar in finer detail, not a
    // larger layout.
    QImage image(bar->size() * 3, QImage::Format_ARGB32);
    image.setDevicePixelRatio(3);
    bar->render(&image);
    image.save(QString("%1/toolbar_x3.png").arg(out));
  }
  // The caption follows the pointer even while another button is held down.
  Mouse(bar, QEvent::MouseMove, bar->ButtonCentre(4), Qt::LeftButton);
  EXPECT_EQ(bar->Caption(), "Start fit!");
  Mouse(bar, QEvent::MouseButtonRelease, bar->ButtonCentre(4), Qt::LeftButton);
  // Neither the pressed button nor the one under the release may have run: no message appeared and
  // no picking began.
  EXPECT_TRUE(platform.Messages.empty());
  EXPECT_FALSE(ws.State.PickingPeaks);

  // Button 2: the range with the mouse; the toolbar is hidden until the range is complete.
  const auto toolbar = [&](TWindowShow how) { return std::make_pair(TChildWindow::Toolbar, how); };
  // The scripted platform records the window requests, so the last entry tells what the controller
  // asked for. The hide must come with the start of the picking and the show with its second
  // click.
  Click(bar, bar->ButtonCentre(2));
  EXPECT_TRUE(ws.State.PickingRange);
  EXPECT_EQ(platform.WindowRequests.back(), toolbar(TWindowShow::Hide));
  Click(Page(), At(37));
  Click(Page(), At(45));
  EXPECT_EQ(platform.WindowRequests.back(), toolbar(TWindowShow::Show));
  // The window hides and shows it on the platform's request.
  window.ShowChild(TChildWindow::Toolbar, TWindowShow::Hide);
  EXPECT_TRUE(bar->isHidden());
  window.ShowChild(TChildWindow::Toolbar, TWindowShow::Show);
  EXPECT_FALSE(bar->isHidden());

  // Over the caption the plain caption comes back.
  Mouse(bar, QEvent::MouseMove, bar->ButtonCentre(7), Qt::NoButton);
  EXPECT_EQ(bar->Caption(), "Copy to Clipboard");
  // A point in the strip above the buttons, where no button's hint applies.
  Mouse(bar, QEvent::MouseMove, QPointF(100, 5), Qt::NoButton);
  EXPECT_EQ(bar->Caption(), "Toolbar");
}

TEST_F(ScanPlotWindowTest, RangeDialogShowsAndReadsItsFields) {
  if (!LoadSample()) GTEST_SKIP() << "sample scan missing";
  // The dialog works on a copy of the fields as text. Typing changes what Fields returns; the
  // workspace gets the range through the command below.
  TRangeDialog dialog(RangeDialogFields(ws));
  EXPECT_EQ(dialog.windowTitle(), "From ... to:");
  EXPECT_EQ(dialog.Field(101)->text().toStdString(), CFormat("%3.3f", ws.Fit.FitLow));
  dialog.Field(101)->setText("38");
  dialog.Field(102)->setText("40");
  EXPECT_EQ(dialog.Fields().From, "38");

  // Answers in place of the modal dialog with a fixed range; the optional carries a value, which
  // means that the user confirmed.
  plot->RangeDialog = [](const TRangeFields&) { return std::optional<TRangeFields>(TRangeFields{"38", "40"}); };
  window.RunCommand(cmd::kRangeByInput);
  EXPECT_FLOAT_EQ(ws.Fit.FitLow, 38);
  EXPECT_FLOAT_EQ(ws.Fit.FitHigh, 40);
  EXPECT_EQ(ws.Fit.NoRange, 0);
}

TEST_F(ScanPlotWindowTest, DerivativeDialogRefusesUnusableSettingsAndStaysOpen) {
  // The callback checks and stores the fields and returns an error text, which is empty when they
  // were accepted. The dialog shows a text through the platform and closes on an empty one.
  TDerivativeDialog dialog(
      DerivativeDialogFields(ws), [this](const TDerivativeFields& f) { return AcceptDerivativeDialog(ws, f); },
      platform);
  EXPECT_EQ(dialog.windowTitle(), "Derivative Options");
  EXPECT_EQ(dialog.Field(123)->text(), "5.000000");
  dialog.show();
  dialog.ShowBox()->setChecked(true);
  // 60 is refused and 4 is taken. After the refusal ShowDerivative must still be 0, although its
  // box was already checked, so nothing is stored in part.
  dialog.Field(120)->setText("60");
  dialog.OkayButton()->click();
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Caption, "Derivative Options");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(ws.State.ShowDerivative, 0);
  dialog.Field(120)->setText("4");
  dialog.OkayButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ws.State.ShowDerivative, 1);
  EXPECT_EQ(ws.State.PlotDerivPoints, 4);
}

TEST_F(ScanPlotWindowTest, DerivativeCommandRepaintsAndTheCurveAppears) {
  if (!LoadSample()) GTEST_SKIP() << "sample scan missing";
  ShowAt(1024, 768);
  // Plays the user: it takes the fields as shown, turns the curve on and hands them to the same
  // accept callback that the real dialog uses.
  plot->DerivativeDialog = [](const TDerivativeFields& shown, const TDerivativeAccept& accept) {
    TDerivativeFields f = shown;
    f.Show = true;
    EXPECT_EQ(accept(f), "");
  };
  // Counted from here, because loading and showing may have asked for repaints already; the
  // command itself must ask for exactly one.
  const int repaints = platform.Repaints;
  window.RunCommand(cmd::kDerivatives);
  EXPECT_EQ(platform.Repaints, repaints + 1);
  EXPECT_EQ(ws.State.ShowDerivative, 1);
  // The derivative is drawn in blue around the zero line at plot y = 180.
  const QImage image = Page()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Page (990, 540) is the middle of the frame in x, (120 + 1860) / 2, and the zero line in y, 3 ×
  // 180. The pixel ratio takes it on to image pixels.
  const QPointF zero = plot->PageTransform().map(QPointF(990, 540)) * image.devicePixelRatio();
  int blue = 0;
  // Seven rows of pixels, three on each side of the line, allow for rounding and for small swings
  // of the curve.
  for (int y = static_cast<int>(zero.y()) - 3; y <= static_cast<int>(zero.y()) + 3; ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > 200 && c.red() < 90 && c.green() < 90) ++blue;
    }
  EXPECT_GT(blue, 100);
}

}  // namespace
}  // namespace oreval
