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

TVarianceEstimate VarianceSize(std::span<const double> P, int n, int centre, double step) {
  TVarianceEstimate e;
  double area = 0;
  for (int j = 1; j <= n; ++j) area += P[j] * step;
  if (!(area > 0) || n < 16) return e;
  const double width = n * step;
  // c at distance d points from the maximum, both sides, averaged over d in [from, to).
  const auto tail = [&](int from, int to) {
    double sum = 0;
    int count = 0;
    for (int d = from; d < to; ++d) {
      const double sine = std::sin(std::numbers::pi * d / n);
      const double kernel = std::numbers::pi * std::numbers::pi / (width * width * sine * sine);
      for (int j : {centre - d, centre + d}) {
        const int wrapped = (j - 1 + n) % n + 1;
        sum += P[wrapped] / area / kernel;
        ++count;
      }
    }
    return sum / count;
  };
  e.Inner = tail(n / 8, n / 4);
  e.Outer = tail(n / 4, n / 2);
  if (!(e.Inner > 0) || !(e.Outer > 0) || std::fabs(e.Outer / e.Inner - 1) > kVarianceAgreement) return e;
  const double c = (e.Inner + e.Outer) / 2;
  e.Size = Finite(1 / (2 * std::numbers::pi * std::numbers::pi * c));
  return e;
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
  const double gauss = squares >= 0 ? std::sqrt(squares) : 0;
  const double theta = position * kRad / 2;
  TSideEstimate e;
  // A Cauchy breadth at or below the standard's leaves no size broadening to measure; a negative size means nothing.
  if (cauchy > 0)
    e.Size = Finite(lambda / (cauchy * kRad * std::cos(theta)));
  else
    e.CauchyNotAboveStandard = true;
  e.Distortion = Finite(std::fabs(0.25 * gauss * kRad / std::tan(theta)));
  return e;
}

}  // namespace oreval
