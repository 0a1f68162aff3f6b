// Made-up Warren–Averbach coefficient files.
#include "tests/support/size_strain_data.h"

#include <cmath>
#include <numbers>

#include "core/numtext.h"

namespace oreval::testing {

// Computes test data from closed formulas: the angle of a reflection order by Bragg's law (order 1
// with the defaults gives about 27.4°) and the text of a coefficient file.
double OrderTwoTheta(int order, double d1, double lambda) {
  return 360 / std::numbers::pi * std::asin(order * lambda / (2 * d1));
}

std::string CoefficientFileText(int order, double epsilon, double m, int lines, double size, double d1) {
  const double twoPiSquared = 2 * std::numbers::pi * std::numbers::pi;
  std::string text;
  for (int line = 1; line <= lines; ++line) {
    const double l = (line - 1) * m;
    const double a = line - 1 <= lines / 2
                         ? std::exp(-l / size - twoPiSquared * l * l * epsilon * epsilon * order * order / (d1 * d1))
                         : 0.001 * order;
    text += CFormat("%.9g\n", a);
  }
  return text;
}

}  // namespace oreval::testing
