// Coordinates and the font shared by the plot pages.
#include "display/page.h"

#include <cmath>

namespace oreval {

double PlotToPageCoordinate(double plot) {
  const double v = std::fmin(std::fmax(kPlotToPage * plot, -1e6), 1e6);
  return std::trunc(v);
}

TFont PageFont(double height) {
  TFont font;
  font.Height = height;
  font.Weight = 700;
  font.Family = "Arial";
  return font;
}

}  // namespace oreval
