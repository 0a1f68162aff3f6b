// The scan plot page on the recording surface.
#include "display/scan_plot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/display/plot_scan.h"
#include "tests/support/recording_surface.h"

namespace oreval {
namespace {

using testing::MakeScan;
using testing::RecordingSurface;
using testing::TPrimitive;
using testing::TPrimitiveKind;

constexpr TColor kRed{255, 0, 0};
constexpr TColor kBlue{0, 0, 255};
constexpr TColor kGrey{200, 200, 200};

bool At(const TPoint& p, double x, double y) { return p.X == x && p.Y == y; }

class ScanPlotTest : public ::testing::Test {
 protected:
  // The scan has 201 points from 10 in steps of 0.05, so it ends at 10 + 200 × 0.05 = 20. Across
  // the frame from x = 120 to 1860 that gives 1740 / 10 = 174 page units per degree, the figure
  // behind expected x values such as 555. ComputeAxisScales comes last because it derives the
  // scales from these limits.
  void SetUp() override {
    MakeScan(ws, 201, 10, 0.05f, [](double a) { return 100 + 10 * a; });
    ws.Scan.Path = "/data/quartz.dfa";
    ws.State.DispYMin = 0;
    ws.State.DispYMax = 1000;
    ComputeAxisScales(ws);
  }
  RecordingSurface Draw(const TFilterCoefficients& source = {}) {
    RecordingSurface s;
    DrawScanPlot(s, ws, source);
    return s;
  }
  // Pen colour tells the parts of the plot apart: grey lines are the grid, blue ones the zero line
  // and the peak markers. The results keep drawing order, so tests can index them.
  std::vector<TPrimitive> Lines(const RecordingSurface& s, TColor color) {
    std::vector<TPrimitive> out;
    for (const auto& p : s.OfKind(TPrimitiveKind::Line))
      if (p.Pen.Color == color) out.push_back(p);
    return out;
  }
  std::vector<TPrimitive> Polylines(const RecordingSurface& s, TColor color) {
    std::vector<TPrimitive> out;
    for (const auto& p : s.OfKind(TPrimitiveKind::Polyline))
      if (p.Pen.Color == color) out.push_back(p);
    return out;
  }
  Workspace ws;
};

TEST_F(ScanPlotTest, PageFramesTextsAndClip) {
  const RecordingSurface s = Draw();
  EXPECT_EQ(s.PageWidth, 1920);
  EXPECT_EQ(s.PageHeight, 1440);
  EXPECT_TRUE(s.Isotropic);
  EXPECT_EQ(s.Primitives.front().Kind, TPrimitiveKind::Save);
  EXPECT_EQ(s.Primitives.back().Kind, TPrimitiveKind::Restore);

  const auto rects = s.OfKind(TPrimitiveKind::Rectangle);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_TRUE(At(rects[0].Points[0], 0, 0) && At(rects[0].Points[1], 1917, 1350));
  EXPECT_TRUE(At(rects[1].Points[0], 120, 60) && At(rects[1].Points[1], 1860, 1143));
  const auto fills = s.OfKind(TPrimitiveKind::FillRectangle);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Color, (TColor{255, 255, 255}));

  const auto texts = s.OfKind(TPrimitiveKind::Text);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_TRUE(At(texts[0].Points[0], 120, 15));
  EXPECT_EQ(texts[0].Font.Height, 24);
  EXPECT_EQ(texts[1].Text, "File: /data/quartz.dfa");
  EXPECT_TRUE(At(texts[1].Points[0], 100, 1200));
  EXPECT_EQ(texts[1].Font.Height, 36);
  for (const auto& t : texts) {
    EXPECT_EQ(t.Font.Weight, 700);
    EXPECT_EQ(t.Font.Family, "Arial");
    EXPECT_EQ(t.Color, (TColor{0, 0, 0}));
  }

  // Everything after the grid is clipped to the data frame; the grid itself is not.
  const auto clips = s.OfKind(TPrimitiveKind::Clip);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_TRUE(At(clips[0].Points[0], 120, 60) && At(clips[0].Points[1], 1860, 1143));
  // Each index ends up at the last match. Comparing the last grey line, not the first, with the
  // one clip proves that no grid line is drawn after clipping starts.
  std::size_t clipAt = 0, lastGrid = 0;
  for (std::size_t i = 0; i < s.Primitives.size(); ++i) {
    if (s.Primitives[i].Kind == TPrimitiveKind::Clip) clipAt = i;
    if (s.Primitives[i].Kind == TPrimitiveKind::Line && s.Primitives[i].Pen.Color == kGrey) lastGrid = i;
  }
  EXPECT_GT(clipAt, lastGrid);
}

TEST_F(ScanPlotTest, GridStartsAtTheFrameEdgesWithTheirLabels) {
  const RecordingSurface s = Draw();
  const auto grid = Lines(s, kGrey);
  ASSERT_FALSE(grid.empty());
  EXPECT_EQ(grid[0].Pen.Width, 2);
  // First x line on the left edge, sticking out below the frame, labelled DispXMin.
  EXPECT_TRUE(At(grid[0].Points[0], 120, 60) && At(grid[0].Points[1], 120, 1152));
  const auto texts = s.OfKind(TPrimitiveKind::Text);
  EXPECT_EQ(texts[2].Text, "10");
  EXPECT_TRUE(At(texts[2].Points[0], 120, 1158));
  EXPECT_EQ(texts[2].HAlign, THAlign::Center);
  EXPECT_EQ(texts[2].Font.Height, 30);

  // Range 10° → a line every 2° (five round steps), 348 page units apart, the last on the right edge.
  int vertical = 0;
  for (const auto& g : grid)
    if (g.Points[0].X == g.Points[1].X) ++vertical;
  EXPECT_EQ(vertical, 6);
  EXPECT_EQ(grid[5].Points[0].X, 1860);
  EXPECT_EQ(texts[7].Text, "20");

  // No y line at DispYMin: the lowest is DispYMin + YTickStep, drawn from x = 111.
  const TPrimitive& firstY = grid[6];
  const double r = 380 - ws.State.YScale * ws.State.YTickStep;
  EXPECT_TRUE(At(firstY.Points[0], 111, std::trunc(3 * (r + 0.5))));
  EXPECT_EQ(firstY.Points[1].X, 1860);
  const TPrimitive& firstYLabel = texts[8];
  EXPECT_EQ(firstYLabel.Text, "200");
  EXPECT_TRUE(At(firstYLabel.Points[0], 96, std::trunc(3 * (r - 4))));
  EXPECT_EQ(firstYLabel.HAlign, THAlign::Right);
  EXPECT_EQ(texts.back().Text, "1000");  // r = 22 still lies above 20
}

TEST_F(ScanPlotTest, CurveHoldsEveryPointInRangeIncludingBothEnds) {
  // Limits copied from stored angles equal them exactly, so the test hits the inclusive comparison
  // at both ends: indices 5 to 50 are 50 − 5 + 1 = 46 points.
  ws.State.DispXMin = ws.Scan.Angles[5];
  ws.State.DispXMax = ws.Scan.Angles[50];
  // The range is now 2.25° wide instead of 10°, so the x scale has to be derived again for the
  // last point to reach the right edge.
  ComputeAxisScales(ws);
  const RecordingSurface s = Draw();
  const auto curves = Polylines(s, kRed);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].Pen.Width, 0);
  const auto& pts = curves[0].Points;
  ASSERT_EQ(pts.size(), 46u);
  EXPECT_EQ(pts.front().X, 120);
  EXPECT_NEAR(pts.back().X, 1860, 1);
  EXPECT_EQ(pts.front().Y, std::trunc(3 * (380 - ws.Scan.Intensities[5] * ws.State.YScale)));
}

TEST_F(ScanPlotTest, CurveDrawsEveryPointAndHoldsLongScansWhole) {
  MakeScan(ws, 12000, 5, 0.01f, [](double a) { return a; });
  const RecordingSurface s = Draw();
  const auto curves = Polylines(s, kRed);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].Points.size(), 12000u);  // entries 0 .. Count − 1, the first point included
}

TEST_F(ScanPlotTest, DerivativeStartsAndEndsWhereTheFilterReaches) {
  ws.State.ShowDerivative = true;
  int calls = 0;
  // A filter that picks the right neighbour: c(+1) = 1 lives in c[np].
  auto source = [&](int np, int nl, int nr, int ld, int m) {
    ++calls;
    // The window is np = nl + nr + 1 = 3 + 3 + 1 = 7 points, and the vector below gets np + 1
    // entries so that index np exists.
    EXPECT_EQ(np, 7);
    EXPECT_EQ(nl, 3);
    EXPECT_EQ(nr, 3);
    EXPECT_EQ(ld, 2);
    EXPECT_EQ(m, 3);
    std::vector<double> c(np + 1, 0.0);
    c[np] = 1;
    return c;
  };
  const RecordingSurface s = Draw(source);
  EXPECT_EQ(calls, 1);
  const auto blueLines = Lines(s, kBlue);
  ASSERT_EQ(blueLines.size(), 1u);  // the zero line, no peaks
  EXPECT_TRUE(At(blueLines[0].Points[0], 120, 540) && At(blueLines[0].Points[1], 1860, 540));
  const auto curves = Polylines(s, kBlue);
  ASSERT_EQ(curves.size(), 1u);
  const auto& pts = curves[0].Points;
  const int count = ws.Scan.Count;
  // Indices 6 to count − 11 carry a value. With 201 points that is 6 to 190, or 185 points.
  ASSERT_EQ(pts.size(), static_cast<std::size_t>(count - 11 - 6 + 1));
  EXPECT_EQ(pts.front().X, std::trunc(3 * AngleToPlotX(ws, ws.Scan.Angles[6])));
  EXPECT_EQ(pts.back().X, std::trunc(3 * AngleToPlotX(ws, ws.Scan.Angles[count - 11])));
  // The filter returns the right neighbour, so the value at point 6 is the intensity of point 7.
  // It is drawn five-fold from row 180, the zero line at 3 × 180 = 540. The result lies far above
  // the frame: unlike the red curve, the derivative keeps such points in its polyline and leaves
  // them to the clip.
  EXPECT_EQ(pts.front().Y, std::trunc(3 * (180 - 5.0 * ws.Scan.Intensities[7])));
}

TEST_F(ScanPlotTest, CoefficientsAreComputedEvenWhenHiddenButInvalidSettingsNeverReachTheFilter) {
  int calls = 0;
  auto source = [&](int np, int, int, int, int) {
    ++calls;
    return std::vector<double>(np + 1, 0.0);
  };
  RecordingSurface s = Draw(source);
  // ShowDerivative is still off here, yet the source has been asked once; the switch controls the
  // drawing, not the computing.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Polylines(s, kBlue).empty());

  ws.State.ShowDerivative = true;
  ws.State.PlotDerivPoints = 1;  // degree 3 over three points: a singular fit
  s = Draw(source);
  // The count stays at 1: the settings are rejected before the source is called, and not even the
  // zero line is drawn.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Lines(s, kBlue).empty());
}

TEST_F(ScanPlotTest, MarkersOnlyForPeaksInRange) {
  RecordingSurface s = Draw();
  EXPECT_TRUE(Lines(s, kBlue).empty());

  ws.Fit.PeakCount = 3;
  ws.Fit.Peaks[0].Position = 12.5f;
  ws.Fit.Peaks[1].Position = 25;  // outside
  ws.Fit.Peaks[2].Position = 20;  // on the right edge
  // This position is inside the shown range, so PeakCount = 3 alone keeps it from being drawn.
  ws.Fit.Peaks[3].Position = 15;  // not in use
  s = Draw();
  const auto marks = Lines(s, kBlue);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_TRUE(At(marks[0].Points[0], 555, 1140) && At(marks[0].Points[1], 555, 1080));
  EXPECT_EQ(marks[1].Points[0].X, 1860);
  EXPECT_EQ(marks[0].Pen.Width, 0);
}

TEST_F(ScanPlotTest, FittingRangeShowsAsTwoLinesOnceSet) {
  EXPECT_TRUE(Lines(Draw(), kRangeLineColor).empty());  // no range yet

  ws.Fit.FitLow = 12.5f;
  ws.State.PickingRange = true;
  ws.State.RangeSecondPending = true;  // the first click of F8 is in
  auto lines = Lines(Draw(), kRangeLineColor);
  // After the first click just the low end is known, so one line shows although NoRange is still
  // set.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(At(lines[0].Points[0], 555, 60) && At(lines[0].Points[1], 555, 1143));
  EXPECT_EQ(lines[0].Pen.Width, 0);

  ws.State.PickingRange = false;
  ws.State.RangeSecondPending = false;
  ws.Fit.FitHigh = 25;  // beyond the shown angles: no line there
  ws.Fit.NoRange = false;
  lines = Lines(Draw(), kRangeLineColor);
  ASSERT_EQ(lines.size(), 1u);
  ws.Fit.FitHigh = 17;
  lines = Lines(Draw(), kRangeLineColor);
  ASSERT_EQ(lines.size(), 2u);
  // 17 lies 7 degrees into the range, near 120 + 7 × 174 = 1338; the expected value goes through
  // AngleToPlotX to share its rounding.
  EXPECT_EQ(lines[1].Points[0].X, std::trunc(3 * AngleToPlotX(ws, 17)));

  ws.State.PickingRange = true;
  // FitLow, FitHigh and NoRange still describe the old range; the picking flags alone hide it.
  ws.State.RangeFirstPending = true;  // F8 again: the old range no longer shows
  EXPECT_TRUE(Lines(Draw(), kRangeLineColor).empty());
}

TEST_F(ScanPlotTest, ALongPathShrinksToStayOnThePage) {
  ws.Scan.Path = "/" + std::string(200, 'x') + "/quartz.dfa";
  RecordingSurface s = Draw();
  for (const auto& box : s.TextBoxes()) EXPECT_LE(box.Right, 1917) << box.Text;
  bool shrunk = false;
  for (const TPrimitive& t : s.OfKind(TPrimitiveKind::Text))
    if (t.Text.rfind("File: ", 0) == 0) shrunk = t.Font.Height < 36;
  EXPECT_TRUE(shrunk);
}

TEST_F(ScanPlotTest, CurveIsCutAtTheFrame) {
  // Uncut, 5000 would map to y = 3 × (380 − 1790) = −4230 and −5000 to 6510, so the curve has to
  // break where it leaves the frame.
  ws.Scan.Intensities[100] = 5000;  // far above DispYMax
  ws.Scan.Intensities[101] = -5000;
  const auto curves = Polylines(Draw(), kRed);
  ASSERT_GE(curves.size(), 2u);
  for (const TPrimitive& curve : curves)
    for (const TPoint& p : curve.Points) {
      EXPECT_GE(p.Y, 60);
      EXPECT_LE(p.Y, 1143);
    }
}

// A zoomed range with odd ends (36.993° to 45.1°, 13.7 to 7001.1 counts) keeps round labels.
TEST_F(ScanPlotTest, LabelsAreRoundValuesWhateverTheRangesEnds) {
  ws.State.DispXMin = 36.993f;
  ws.State.DispXMax = 45.1f;
  ws.State.DispYMin = 13.7f;
  ws.State.DispYMax = 7001.1f;
  ComputeAxisScales(ws);
  std::vector<std::string> x, y;
  for (const TPrimitive& t : Draw().OfKind(TPrimitiveKind::Text)) {
    if (t.Points[0].Y == 1158) x.push_back(t.Text);
    if (t.Points[0].X == 96) y.push_back(t.Text);
  }
  EXPECT_EQ(x, (std::vector<std::string>{"37", "38", "39", "40", "41", "42", "43", "44", "45"}));
  EXPECT_EQ(y, (std::vector<std::string>{"1000", "2000", "3000", "4000", "5000", "6000", "7000"}));
}

TEST_F(ScanPlotTest, EmptyStartPage) {
  Workspace fresh;
  RecordingSurface s;
  DrawScanPlot(s, fresh);
  const auto texts = s.Texts();
  // The start values: x labels 2 to 13, y labels 10 to 90.
  EXPECT_EQ(texts[2], "2");
  EXPECT_EQ(texts[2 + 11], "13");
  EXPECT_EQ(texts[2 + 12], "10");
  EXPECT_EQ(texts.back(), "90");
  EXPECT_TRUE(s.OfKind(TPrimitiveKind::Polyline).empty());
}

}  // namespace
}  // namespace oreval
