// Drawing the scan plot page onto any surface.
#include "display/scan_plot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numtext.h"
#include "display/page.h"
#include "display/scales.h"

namespace oreval {
namespace {

// Draws the page from the display range and scales in the workspace, changing nothing there.
// Frame, texts and grid come first; then a clip to the data frame bounds the range lines, the scan
// curve, the derivative and the peak ticks, each drawn over the one before. Literal positions here
// are page units, three to one plot unit. ComputeAxisScales must have run beforehand: the grid
// loops advance by scale times tick step and would not end on a zero product.
constexpr TColor kBlack{0, 0, 0};
constexpr TColor kWhite{255, 255, 255};
constexpr TColor kGridGrey{200, 200, 200};
constexpr TColor kRed{255, 0, 0};
constexpr TColor kBlue{0, 0, 255};

// The largest coefficient array the plot keeps: 99 entries, so at most 49 points either side.
constexpr int kMaxDerivPoints = 49;

void DrawGrid(Surface& surface, const TWorkspaceState& st) {
  const TFont labelFont = PageFont(30);
  surface.SetPen({kGridGrey, 2, TPenStyle::Solid});

  // Grid lines at round values (multiples of the tick step), not at steps from the range's odd ends.
  const double xLast = st.DispXMin + (kFrameRight - kFrameLeft) / (3.0 * st.XScale);
  for (const double value : TickValues(st.DispXMin, xLast, st.XTickStep, false)) {
    const double x = std::trunc(kFrameLeft + 3.0 * st.XScale * (value - st.DispXMin));
    surface.Line(x, kFrameTop, x, 1152);
    surface.Text(x, 1158, CFormat("%.5g", value), labelFont, THAlign::Center, TVAlign::Top, kBlack);
  }

  // No line at the frame's bottom edge; the highest stays below the plot's top (plot y 20).
  const double yLast = st.DispYMin + (380.0 - 20.0) / st.YScale;
  for (const double value : TickValues(st.DispYMin, yLast, st.YTickStep, true)) {
    const double r = 380.0 - st.YScale * (value - st.DispYMin);
    if (r <= 20.001) break;  // a line on the plot's top (up to rounding) is not drawn
    const double y = std::trunc(3 * (r + 0.5));
    surface.Line(111, y, kFrameRight, y);
    surface.Text(96, std::trunc(3 * (r - 4)), CFormat("%.5g", value), labelFont, THAlign::Right, TVAlign::Top, kBlack);
  }
}

// Convolves the intensities with the filter c and draws the result around a zero line at page y
// 540. The caller's points vector serves as scratch space, and its contents are lost.
void DrawDerivative(Surface& surface, const Workspace& ws, const std::vector<double>& c, std::vector<TPoint>& points) {
  const TWorkspaceState& st = ws.State;
  const std::vector<float>& angles = ws.Scan.Angles;
  const std::vector<float>& in = ws.Scan.Intensities;
  const int n = st.PlotDerivPoints;
  const int np = 2 * n + 1;
  const int count = std::min<int>(ws.Scan.Count, kScanCapacity - n - 1);

  // Coefficient of offset k in wrap-around order.
  auto coef = [&](int k) { return c[((np - k) % np) + 1]; };

  // Entries without a value still take a place in the list, because the trimming at both ends
  // counts entries.
  struct TEntry {
    double X, Y;
    bool HasValue;
  };
  std::vector<TEntry> list;
  list.reserve(std::max(count, 0));
  for (int i = 1; i < count - n - 2; ++i) {
    if (angles[i] < st.DispXMin || angles[i] > st.DispXMax) continue;
    TEntry e{PlotToPageCoordinate(AngleToPlotX(ws, angles[i])), 0, false};
    // Together with the loop bound this keeps the window within scan points 3 to count − 3.
    if (i > n + 2) {
      double d = 0;
      // With n = 2, offsets 0, 1 and 2 read c[1], c[5] and c[4], and offsets −1 and −2 read c[2]
      // and c[3].
      for (int k = -n; k <= n; ++k) d += coef(k) * in[i + k];
      // Subtracted because y grows downwards: a positive derivative is drawn above the zero line.
      e.Y = PlotToPageCoordinate(180 - st.PlotDerivScale * d);
      e.HasValue = true;
    }
    list.push_back(e);
  }

  surface.SetPen({kBlue, 0, TPenStyle::Solid});
  surface.Line(kFrameLeft, 540, kFrameRight, 540);

  points.clear();
  const int first = n + 1;
  // Trims the visible entries, not the scan: with n = 2 and 100 entries, 3 to 95 are drawn. The
  // signed size lets a short list give a negative end and so no curve.
  const int last = static_cast<int>(list.size()) - (n + 2);  // exclusive
  for (int j = first; j < last; ++j)
    if (list[j].HasValue) points.push_back({list[j].X, list[j].Y});
  if (!points.empty()) surface.Polyline(points);
}

// The fitting range as two thin lines across the data frame: its start as soon as it is clicked, both ends
// once the range is set.
void DrawRangeLines(Surface& surface, const Workspace& ws) {
  const TWorkspaceState& st = ws.State;
  std::vector<float> ends;
  if (!ws.Fit.NoRange && !st.RangeFirstPending && !st.RangeSecondPending)
    ends = {ws.Fit.FitLow, ws.Fit.FitHigh};
  else if (st.PickingRange && st.RangeSecondPending)
    ends = {ws.Fit.FitLow};
  surface.SetPen({kRangeLineColor, 0, TPenStyle::Solid});
  for (const float a : ends) {
    // The negated test also skips an end that is not a number.
    if (!(a >= st.DispXMin && a <= st.DispXMax)) continue;
    const double x = PlotToPageCoordinate(AngleToPlotX(ws, a));
    surface.Line(x, kFrameTop, x, kFrameBottom);
  }
}

}  // namespace

// The order of the tests matters, since the later ones rely on a window already known to be 0 to
// 49. At 49 points degree 88 gives an exponent of about 299.5 and passes; degree 89 gives about
// 302.8 and is refused.
std::string DerivativeSettingsProblem(int points, int degree, int order) {
  if (points < 0 || points > kMaxDerivPoints) return "Number of points +/- must lie between 0 and 49!";
  if (degree < 0) return "Degree of polynomial must not be negative!";
  if (degree > 2 * points) return "Degree of polynomial must not exceed twice the number of points!";
  if (order < 0 || order > degree) return "Order of derivative must lie between 0 and the degree of polynomial!";
  // The filter sums powers k^(2 × degree) over the window; they must stay well inside double range.
  if (points > 1 && 2.0 * degree * std::log10(static_cast<double>(points)) + std::log10(2.0 * points) > 300)
    return "Degree of polynomial is too high for this number of points!";
  return {};
}

void DrawScanPlot(Surface& surface, const Workspace& ws, const TFilterCoefficients& coefficients) {
  const TWorkspaceState& st = ws.State;
  const TScan& scan = ws.Scan;
  const int count = std::min<int>(scan.Count, kScanCapacity - 1);

  std::vector<TPoint> points;
  points.reserve(std::max(count, 0));

  surface.Save();
  surface.SetPageMapping(kPageWidth, kPageHeight, true);

  surface.SetPen({kBlack, 0, TPenStyle::Solid});
  surface.FillRectangle(0, 0, 1917, 1350, kWhite);
  surface.Rectangle(0, 0, 1917, 1350);

  std::vector<double> c;
  // Checked before the source is called, so it is not asked for a window or order outside the
  // limits.
  const bool derivValid = DerivativeSettingsProblem(st.PlotDerivPoints, st.PlotDerivDegree, st.PlotDerivOrder).empty();
  if (coefficients && derivValid) {
    const int n = st.PlotDerivPoints;
    c = coefficients(2 * n + 1, n, n, st.PlotDerivOrder, st.PlotDerivDegree);
    // The filter reads up to c[2n + 1]; a shorter answer is dropped here rather than read past its
    // end.
    if (c.size() < static_cast<std::size_t>(2 * n + 2)) c.clear();
  }

  surface.Text(120, 15, kCreditLine, FittedPageFont(surface, kCreditLine, 24, 120), THAlign::Left, TVAlign::Top,
               kBlack);
  surface.Rectangle(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);
  const std::string fileLine = "File: " + scan.Path;
  surface.Text(100, 1200, fileLine, FittedPageFont(surface, fileLine, 36, 100), THAlign::Left, TVAlign::Top, kBlack);

  DrawGrid(surface, st);

  // Set only after the grid, whose labels lie outside the frame and would be cut off.
  surface.SetClip(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);

  DrawRangeLines(surface, ws);

  surface.SetPen({kRed, 0, TPenStyle::Solid});
  const TPointRange scanPoints = ScanPoints(scan);
  for (int i = scanPoints.First; i < scanPoints.End; ++i) {
    const float a = scan.Angles[i];
    if (a < st.DispXMin || a > st.DispXMax) continue;
    points.push_back(
        {PlotToPageCoordinate(AngleToPlotX(ws, a)), PlotToPageCoordinate(CountToPlotY(ws, scan.Intensities[i]))});
  }
  // Only the angles were filtered above, so counts beyond the displayed range still arrive here
  // with a y outside the frame.
  if (!points.empty()) ClippedPolyline(surface, points, kDataFrame);

  if (st.ShowDerivative && !c.empty()) DrawDerivative(surface, ws, c, points);

  surface.SetPen({kBlue, 0, TPenStyle::Solid});
  for (int p = 0; p < std::clamp<int>(ws.Fit.PeakCount, 0, kMaxPeaks); ++p) {
    const float pos = ws.Fit.Peaks[p].Position;
    if (pos < st.DispXMin || pos > st.DispXMax) continue;
    const double x = PlotToPageCoordinate(AngleToPlotX(ws, pos));
    // The tick rises 60 page units from 1140, which is the data bottom of 380 times three.
    surface.Line(x, 1140, x, 1080);
  }

  surface.Restore();
}

}  // namespace oreval
