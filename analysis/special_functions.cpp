// Log-gamma, incomplete gamma and error function.
#include "analysis/special_functions.h"

#include <cmath>

namespace oreval {

namespace {

constexpr int kMaxIterations = 100;
constexpr double kSeriesEpsilon = 3e-7;
constexpr float kLentzEpsilon = 3e-7f;
constexpr float kLentzFloor = 1e-30f;

// Series of γ(a, x)/Γ(a), good for x < a + 1. After the last term without convergence the sum so far is
// returned; the analyses only use a = 1/2 there, where a handful of terms suffice.
double GammaSeries(float a, float x) {
  const double gln = LogGamma(a);
  if (x <= 0.0f) return 0.0;
  double ap = a;
  double del = 1.0 / a;
  double sum = del;
  for (int n = 1; n <= kMaxIterations; ++n) {
    ap += 1.0;
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * kSeriesEpsilon) break;
  }
  return sum * std::exp(-x + a * std::log(static_cast<double>(x)) - gln);
}

// Continued fraction of Γ(a, x)/Γ(a), good for x ≥ a + 1; single-precision working variables.
double GammaContinuedFraction(float a, float x) {
  const double gln = LogGamma(a);
  float b = x + 1.0f - a;
  float c = 1.0f / kLentzFloor;
  float d = 1.0f / b;
  float h = d;
  for (int i = 1; i <= kMaxIterations; ++i) {
    const float fi = static_cast<float>(i);
    const float an = -fi * (fi - a);
    b += 2.0f;
    d = an * d + b;
    if (std::fabs(d) < kLentzFloor) d = kLentzFloor;
    c = b + an / c;
    if (std::fabs(c) < kLentzFloor) c = kLentzFloor;
    d = 1.0f / d;
    const float del = d * c;
    h *= del;
    if (std::fabs(del - 1.0f) < kLentzEpsilon) break;
  }
  return std::exp(-x + a * std::log(static_cast<double>(x)) - gln) * h;
}

}  // namespace

double LogGamma(float x) {
  static constexpr double kCoefficients[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                                              -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
  const double xd = x;
  const double tmp = xd + 5.5f - (xd + 0.5f) * std::log(xd + 5.5f);
  double ser = 1.000000000190015;
  for (int j = 0; j < 6; ++j) ser += kCoefficients[j] / (xd + (j + 1));
  return std::log(2.5066282746310005 * ser / xd) - tmp;
}

float IncompleteGammaP(float a, float x) {
  if (x < a + 1.0f) return static_cast<float>(GammaSeries(a, x));
  return static_cast<float>(1.0 - GammaContinuedFraction(a, x));
}

float ErrorFunction(float x) {
  const float p = IncompleteGammaP(0.5f, x * x);
  return x < 0.0f ? -p : p;
}

}  // namespace oreval
