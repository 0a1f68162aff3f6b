// Variance, integral-breadth and Cauchy/Gauss side estimates of size and distortion.
#include "analysis/breadth_estimates.h"

#include <cmath>
#include <numbers>

#include "analysis/special_functions.h"

namespace oreval {
namespace {

// Turns breadths into sizes and distortions; angles come in degrees 2θ and are multiplied by kRad
// on the way. The estimates are optionals that stay empty where a divisor is zero or a result is
// not finite. A side estimate first builds the standard's breadth from its Pearson VII parameters,
// then removes it from the sample's, component by component.
constexpr double kRad = std::numbers::pi / 180;

std::optional<double> Finite(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

}  // namespace

std::optional<double> VarianceSize(std::span<const double> P, double mainAngle, int n, double firstAngle,
                                   double lastAngle, double lambda) {
  const double step = (lastAngle - firstAngle) / n;
  const int centre = n / 2;
  double s0 = P[centre], s1 = P[centre] * mainAngle, s2 = P[centre] * mainAngle * mainAngle;
  for (int h = 1; h <= n / 2; ++h) {
    const auto add = [&](int index, double angle) {
      s0 += P[index];
      s1 += P[index] * angle;
      s2 += P[index] * angle * angle;
    };
    // With n = 256 the centre is 128, so h = 128 would reach element 0, outside the 1-based data,
    // while the upper side ends exactly at element 256.
    if (centre - h >= 1) add(centre - h, mainAngle - h * step);
    add(centre + h, mainAngle + h * step);
  }
  if (s0 == 0) return std::nullopt;
  const double w = s2 / s0 - (s1 / s0) * (s1 / s0);
  const double wRad = std::pow(std::sqrt(std::fabs(w)) * kRad, 2);
  if (wRad == 0) return std::nullopt;
  const double range = (lastAngle - firstAngle) * kRad;
  return Finite(lambda * range / (2 * std::numbers::pi * std::numbers::pi * std::cos(mainAngle * kRad / 2) * wRad));
}

std::optional<double> IntegralBreadthSize(double breadth, double mainAngle, double lambda) {
  if (breadth == 0) return std::nullopt;
  return Finite(lambda / (breadth * kRad * std::cos(mainAngle * kRad / 2)));
}

// At m = 1, a pure Cauchy curve, this gives 0.998 and GaussFraction 0.115.
double CauchyFraction(double m) { return 0.750445 / m + 0.247681 / (m * m); }
double GaussFraction(double m) { return 1.092228 - 1.163332 / m + 1.316944 / (m * m) - 1.131115 / (m * m * m); }

std::optional<double> PearsonIntegralBreadth(double k, double m) {
  if (!(m > 0.5) || !(k > 0)) return std::nullopt;
  // The two roots combine to √(π/k), which Γ(m − ½)/Γ(m) then scales: k = 1 and m = 1 give √π · √π
  // / 1 = π.
  return Finite(std::sqrt(1 / (k * m)) * std::sqrt(m * std::numbers::pi) *
                std::exp(LogGamma(static_cast<float>(m - 0.5))) / std::exp(LogGamma(static_cast<float>(m))));
}

TSideEstimate SideBreadthEstimate(double m, double halfBreadth, double standardK, double standardM, double position,
                                  double lambda) {
  const auto standardBreadth = PearsonIntegralBreadth(standardK, standardM);
  // Γ(m − ½) of the sample side is undefined at or below ½ too; its breadth then means nothing.
  if (!standardBreadth || !(m > 0.5) || !std::isfinite(halfBreadth)) return {};
  const double standardHalf = static_cast<float>(*standardBreadth / 2);
  const double cauchy = CauchyFraction(m) * 2 * halfBreadth - CauchyFraction(standardM) * 2 * standardHalf;
  const double gaussSample = GaussFraction(m) * 2 * halfBreadth;
  const double gaussStandard = GaussFraction(standardM) * 2 * standardHalf;
  const double squares = gaussSample * gaussSample - gaussStandard * gaussStandard;
  // Gauss breadths subtract in squares, so 5 and 4 leave 3, whereas the Cauchy breadths subtract
  // directly. A standard broader than the sample makes the difference negative, which counts as no
  // Gauss broadening.
  const double gauss = squares >= 0 ? std::sqrt(squares) : 0;
  const double theta = position * kRad / 2;
  TSideEstimate e;
  if (cauchy != 0) e.Size = Finite(lambda / (cauchy * kRad * std::cos(theta)));
  e.Distortion = Finite(std::fabs(0.25 * gauss * kRad / std::tan(theta)));
  return e;
}

}  // namespace oreval
