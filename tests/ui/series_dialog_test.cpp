// "Fit series..." offscreen: the frames of several files fitted from the present model, in parallel and
// sequentially, rows in frame order, a plot point per frame, a stop that ends the run.
#include "ui/series_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/numtext.h"
#include "fit/peak_start.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// One Lorentzian peak at position on a flat background, at angle x.
double Counts(double x, double position) {
  const double u = (x - position) / 0.08;
  return 50 + 4000 / (1 + u * u);
}

// A two-column scan of it.
std::string Scan(double position) {
  std::string text;
  for (int i = 0; i <= 300; ++i) text += CFormat("%.3f %.3f\n", 26 + 0.01 * i, Counts(26 + 0.01 * i, position));
  return text;
}

TEST(SeriesDialog, FitsEveryFrameInOrderInBothModes) {
  testing::TempDir dir;
  QStringList files;
  for (int k = 0; k < 4; ++k) {
    const std::string name = CFormat("frame%d.xy", k);
    dir.Write(name, Scan(27.5 + 0.02 * k));
    files << QString::fromStdString(dir.File(name));
  }
  // The present model: the first frame's scan with its range and one clicked peak.
  Workspace ws;
  ws.Scan.FileFormat = 3;
  ws.Scan.Count = 301;
  for (int i = 0; i <= 300; ++i) {
    ws.Scan.Angles[static_cast<std::size_t>(i)] = static_cast<float>(26 + 0.01 * i);
    ws.Scan.Intensities[static_cast<std::size_t>(i)] = static_cast<float>(Counts(26 + 0.01 * i, 27.5));
  }
  ws.Scan.FirstAngle = 26;
  ws.Scan.LastAngle = 29;
  ws.Scan.Step = 0.01f;
  ws.State.NoData = false;
  ws.State.DispXMin = 26;
  ws.State.DispXMax = 29;
  ws.Fit.FitLow = 26.5f;
  ws.Fit.FitHigh = 28.5f;
  ws.Fit.NoRange = false;
  AddPickedPeak(ws, 27.5);

  for (const bool sequential : {false, true}) {
    SCOPED_TRACE(sequential ? "sequential" : "parallel");
    TSeriesDialog dialog(ws);
    dialog.SetFiles(files);
    dialog.SetSequential(sequential);
    dialog.Start();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.Running() && dialog.Done() == 4; }));
    EXPECT_EQ(dialog.Frames(), 4);
    EXPECT_EQ(dialog.Failed(), 0) << dialog.Table() << dialog.Errors();
    const std::string& table = dialog.Table();
    ASSERT_EQ(std::count(table.begin(), table.end(), '\n'), 4) << table;
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
      const auto row = table.find(CFormat("frame%d\t", k), at);
      ASSERT_NE(row, std::string::npos) << "frame " << k << " in order\n" << table;
      at = row + 1;
    }
    EXPECT_NE(table.find("\tconverged\t"), std::string::npos) << table;
    ASSERT_EQ(dialog.Curves().size(), 1u);
    const TPlotCurve& c = dialog.Curves()[0];
    ASSERT_EQ(c.X.size(), 4u);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(c.X[static_cast<std::size_t>(k)], k + 1);
      EXPECT_NEAR(c.Y[static_cast<std::size_t>(k)], 27.5 + 0.02 * k, 1e-3) << "the position plotted by default";
    }
  }
}

}  // namespace
}  // namespace oreval
