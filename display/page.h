// Page conventions shared by every plot page: sizes, the data frame, coordinates and the page font.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "display/surface.h"

namespace oreval {

// Plots are laid out in a 640 × 480 frame of plot units drawn on a 1920 × 1440 page.
inline constexpr double kPlotWidth = 640;
inline constexpr double kPlotHeight = 480;
inline constexpr double kPageWidth = 1920;
inline constexpr double kPageHeight = 1440;
inline constexpr double kPlotToPage = kPageWidth / kPlotWidth;

// The data frame of the scan plot and the fit page, in page units.
inline constexpr double kFrameLeft = 120, kFrameTop = 60, kFrameRight = 1860, kFrameBottom = 1143;

struct TPageRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
inline constexpr TPageRect kDataFrame{kFrameLeft, kFrameTop, kFrameRight, kFrameBottom};

// Draws the parts of the polyline inside the rectangle, cut where it crosses the edges, so a curve stays in
// its frame on every output, whether or not the device honours clip rectangles.
void ClippedPolyline(Surface& surface, std::span<const TPoint> points, const TPageRect& frame);

// The grid step for a range: 1, 2 or 5 × 10^k, the largest that gives at least five intervals (one for a range
// that is not finite and positive).
float RoundTickStep(float range);
// The grid values of a step: its multiples from the first at or above lo (above lo with skipLo, where the
// frame's edge stands) up to hi, computed as k·step so they print as round numbers.
std::vector<double> TickValues(double lo, double hi, double step, bool skipLo);

// Plot units to a page coordinate, truncated toward zero; far-off values (spikes, NaN) are pinned well
// outside the page so a device never sees an infinite coordinate.
double PlotToPageCoordinate(double plot);

// The bold face the plot pages write with, at a height in page units.
TFont PageFont(double height);
// The surface's default face at a height in page units and a weight: the analysis and report pages.
inline TFont PlainFont(double height, int weight = 400) {
  TFont font;
  font.Height = height;
  font.Weight = weight;
  return font;
}
// The page font for a line starting at x, shrunk where needed so the text ends inside the page frame (a long
// path must not run off the page).
TFont FittedPageFont(Surface& surface, const std::string& text, double height, double x);

}  // namespace oreval
