// Drawing the fit page onto any surface.
#include "display/fit_graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/numtext.h"
#include "display/page.h"
#include "display/scan_plot.h"
#include "fit/param_layout.h"
#include "fit/profile_model.h"

namespace oreval {
namespace {

// Draws the fit page: frame, grid, measured points, each peak's curve, their sum, the background
// and the difference. DrawFitGraphics first takes scales and grid steps from FitDisplayValues,
// then collects the angles of the fitting range and their page positions once, and each curve
// refills just the Y values. Model curves come from the profile model through ModelValues. The
// workspace is only read and nothing is kept between drawings, so a change to the parameters, the
// range or the display limits shows at the next one.
constexpr TColor kBlack{0, 0, 0};
constexpr TColor kWhite{255, 255, 255};
constexpr TColor kRed{255, 0, 0};
constexpr TColor kBackgroundGrey{100, 100, 100};

// Entry 0 is unused; 11 and 12 extend the black of 4 to 10.
constexpr std::array<TColor, 13> kCurveColors{{{0, 0, 0},
                                               {0, 250, 250},
                                               {50, 50, 250},
                                               {250, 100, 250},
                                               {0, 0, 0},
                                               {0, 0, 0},
                                               {0, 0, 0},
                                               {0, 0, 0},
                                               {0, 0, 0},
                                               {0, 0, 0},
                                               {0, 0, 0},
                                               {0, 0, 0},
                                               {0, 0, 0}}};

// The difference curve may run below the data frame down to the page's bottom.
constexpr TPageRect kDiffFrame{kFrameLeft, kFrameTop, kFrameRight, 1350};
constexpr double kZeroLineY = 1260;
constexpr double kFileLineY = 1370;

// The usable width of a range for a given span of plot units: the range itself when the scale is finite
// and positive, else one unit.
float UsableWidth(float lo, float hi, float span) {
  // A NaN or reversed range fails these tests, and so does one too narrow for its scale: 580 /
  // 1e-37 overflows a float.
  const float width = hi - lo;
  if (std::isfinite(width) && width > 0 && std::isfinite(span / width)) return width;
  return 1.0f;
}

float FiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

void DrawGrid(Surface& surface, const TFitDisplayValues& v) {
  const TFont labelFont = PageFont(30);
  surface.SetPen({kBlack, 1, TPenStyle::Solid});

  // Grid lines at round values (multiples of the step), whatever the fitting range's ends.
  const double xLast = v.XMin + (kFrameRight - kFrameLeft) / (3.0 * v.XScale);
  for (const double value : TickValues(v.XMin, xLast, v.XStep, false)) {
    const double x = std::trunc(kFrameLeft + 3.0 * v.XScale * (value - v.XMin));
    surface.Line(x, kFrameTop, x, 1152);
    surface.Text(x, 1158, CFormat("%.5g", value), labelFont, THAlign::Center, TVAlign::Top, kBlack);
  }

  const double yLast = v.YMin + (380.0 - 20.0) / v.YScale;
  for (const double value : TickValues(v.YMin, yLast, v.YStep, true)) {
    const double r = 380.0 - v.YScale * (value - v.YMin);
    if (r <= 20.001) break;  // a line on the plot's top (up to rounding) is not drawn
    const double y = std::trunc(3 * (r + 0.5));
    surface.Line(111, y, kFrameRight, y);
    surface.Text(96, std::trunc(3 * (r - 4)), CFormat("%.5g", value), labelFont, THAlign::Right, TVAlign::Top, kBlack);
  }
}

// Model values at the angles x for the 1-based parameter vector a of ma entries.
std::vector<double> ModelValues(const TProfileOptions& options, const std::vector<double>& a, int ma,
                                const std::vector<double>& x) {
  std::vector<double> y(x.size(), 0.0);
  if (x.empty()) return y;
  std::vector<double> scratch(x.size(), 0.0);  // every derivative goes to one unused column
  std::vector<int> column(static_cast<std::size_t>(ma) + 1, 0);
  TModelBlock block;
  block.X = x.data();
  block.N = static_cast<int>(x.size());
  block.Y = y.data();
  block.Jac = scratch.data();
  block.Stride = 1;
  // With each parameter mapped to column 0, the derivatives overwrite one another in scratch,
  // which therefore needs one value per angle instead of one per angle and parameter.
  block.Column = column.data();
  EvaluateModelBlock(options, a.data(), ma, block);
  return y;
}

}  // namespace

float FitGridStep(float range) { return RoundTickStep(range); }

TFitDisplayValues FitDisplayValues(const Workspace& ws) {
  TFitDisplayValues v;
  v.XMin = FiniteOrZero(ws.Fit.FitLow);
  v.YMin = FiniteOrZero(ws.State.DispYMin);
  // Widths are measured from the already replaced lower limits, so a FitLow of NaN with a FitHigh
  // of 9 spans 0 to 9. The data area is 580 by 360 plot units.
  const float xWidth = UsableWidth(v.XMin, ws.Fit.FitHigh, 580.0f);
  const float yWidth = UsableWidth(v.YMin, ws.State.DispYMax, 360.0f);
  v.XScale = 580.0f / xWidth;
  v.YScale = 360.0f / yWidth;
  v.XStep = FitGridStep(xWidth);
  v.YStep = FitGridStep(yWidth);
  return v;
}

TColor FitCurveColor(int entry) {
  if (entry < 1 || entry >= static_cast<int>(kCurveColors.size())) return kBlack;
  return kCurveColors[static_cast<std::size_t>(entry)];
}

bool FitGraphicsVisible(const Workspace& ws) { return ws.State.FitShown && !ws.State.NoData; }

void DrawFitGraphics(Surface& surface, const Workspace& ws) {
  const TScan& scan = ws.Scan;
  const TFitModel& fit = ws.Fit;
  const TFitDisplayValues v = FitDisplayValues(ws);
  const int count = std::clamp<int>(scan.Count, 0, kScanCapacity - 1);
  const int n = std::clamp<int>(fit.PeakCount, 0, kMaxPeaks);

  auto plotX = [&](double a) { return 40 + (a - v.XMin) * static_cast<double>(v.XScale); };
  auto plotY = [&](double c) { return 380 - (c - v.YMin) * static_cast<double>(v.YScale); };

  surface.Save();
  surface.SetPageMapping(kPageWidth, kPageHeight, true);

  surface.SetPen({kBlack, 0, TPenStyle::Solid});
  surface.FillRectangle(0, 0, 1917, 1350, kWhite);
  surface.Rectangle(0, 0, 1917, 1350);

  const std::string fileLine = "File: " + scan.Path;
  // Below the page frame, where the difference curve (cut at the frame's bottom) never reaches it.
  surface.Text(100, kFileLineY, fileLine, FittedPageFont(surface, fileLine, 36, 100), THAlign::Left, TVAlign::Top,
               kBlack);
  surface.Text(120, 15, kCreditLine, FittedPageFont(surface, kCreditLine, 36, 120), THAlign::Left, TVAlign::Top,
               kBlack);

  surface.Rectangle(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);
  DrawGrid(surface, v);

  surface.SetClip(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);

  // The fitting range's entries: from the first at or above FitLow to the last below FitHigh.
  int start = 1;
  while (start < count && !(scan.Angles[start] >= fit.FitLow)) ++start;
  int end = start;
  while (end < count && !(scan.Angles[end] >= fit.FitHigh)) ++end;
  start = std::min(start, count);
  end = std::max(end, start);

  std::vector<double> angles;
  angles.reserve(static_cast<std::size_t>(end - start));
  for (int i = start; i < end; ++i) angles.push_back(scan.Angles[i]);
  std::vector<TPoint> points(angles.size());
  for (std::size_t j = 0; j < angles.size(); ++j) points[j].X = PlotToPageCoordinate(plotX(angles[j]));

  TPageRect curveFrame = kDataFrame;
  auto drawCurve = [&](TColor color, auto&& yOf) {
    surface.SetPen({color, 1, TPenStyle::Solid});
    if (points.empty()) return;
    for (std::size_t j = 0; j < points.size(); ++j) points[j].Y = yOf(j);
    ClippedPolyline(surface, points, curveFrame);
  };

  drawCurve(kRed, [&](std::size_t j) {
    return PlotToPageCoordinate(plotY(scan.Intensities[static_cast<std::size_t>(start) + j]));
  });

  // Each peak alone and then all together, with the background unless a peak subtraction excludes it.
  const TProfileOptions options = ProfileOptionsOf(ws);
  const int ma = ParamCount(n);
  const auto at = [](int index) { return static_cast<std::size_t>(index); };
  std::vector<double> all(at(ma) + 1, 0.0);
  for (int k = 1; k <= ma; ++k) all[at(k)] = fit.Params[at(k)];
  std::array<double, kBackgroundParams> background{};
  for (int b = 0; b < kBackgroundParams; ++b) background[at(b)] = all[at(BackgroundParamIndex(n, b))];
  if (ws.State.ExcludeBackground)
    for (int b = 0; b < kBackgroundParams; ++b) all[at(BackgroundParamIndex(n, b))] = 0.0;

  constexpr TPeakParam kEntries[] = {TPeakParam::Height,   TPeakParam::Position, TPeakParam::KLeft,
                                     TPeakParam::ExpoLeft, TPeakParam::KRight,   TPeakParam::ExpoRight};
  for (int p = 0; p < n; ++p) {
    // The peak's own six entries, as a one-peak vector; a shared shape is the first peak's, as the model takes it.
    std::vector<double> one(at(ParamCount(1)) + 1, 0.0);
    for (const TPeakParam e : kEntries) {
      const int from = options.SameShape && e >= TPeakParam::KLeft ? 0 : p;
      one[at(PeakParamIndex(0, e))] = all[at(PeakParamIndex(from, e))];
    }
    for (int b = 0; b < kBackgroundParams; ++b)
      one[at(BackgroundParamIndex(1, b))] = all[at(BackgroundParamIndex(n, b))];
    const std::vector<double> m = ModelValues(options, one, ParamCount(1), angles);
    drawCurve(FitCurveColor(p + 1), [&](std::size_t j) { return PlotToPageCoordinate(plotY(m[j])); });
  }
  const std::vector<double> total = ModelValues(options, all, ma, angles);
  drawCurve(FitCurveColor(n + 1), [&](std::size_t j) { return PlotToPageCoordinate(plotY(total[j])); });

  drawCurve(kBackgroundGrey, [&](std::size_t j) {
    const double a = angles[j];
    const double b = background[0] * a * a * a + background[1] * a * a + background[2] * a + background[3];
    return PlotToPageCoordinate(plotY(b));
  });

  // The difference runs below the data frame, down to the page frame's bottom, never past either's sides.
  curveFrame = kDiffFrame;
  surface.SetClip(kDiffFrame.Left, kDiffFrame.Top, kDiffFrame.Right, kDiffFrame.Bottom);
  surface.SetPen({FitCurveColor(n + 2), 1, TPenStyle::Solid});
  surface.Line(kFrameLeft, kZeroLineY, kFrameRight, kZeroLineY);
  drawCurve(FitCurveColor(n + 2), [&](std::size_t j) {
    const double diff = scan.Intensities[static_cast<std::size_t>(start) + j] - total[j];
    return PlotToPageCoordinate(420 - diff * static_cast<double>(v.YScale));
  });

  surface.Restore();
}

}  // namespace oreval
