// Coefficient conditioning and the column-length distribution from the smoothed second derivative.
#include "analysis/size_distribution.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis/curve_tools.h"
#include "core/numtext.h"
#include "treatment/savitzky_golay.h"

namespace oreval {

TDerivativeFilter MakeDerivativeFilter(int derivOrder, int derivPoints) {
  TDerivativeFilter f;
  // The upper limit bounds how far SizeDistribution reads past A[N/4]. With p = 2 the window has 5
  // points; the 2 passed to savgol selects the second derivative.
  f.Points = std::clamp(derivPoints, 0, 9);
  const int np = 2 * f.Points + 1;
  f.Coefficients.assign(np + 1, 0.0);
  f.Valid = savgol(f.Coefficients, np, f.Points, f.Points, 2, derivOrder);
  return f;
}

namespace {

// Tangent of the steepest fall: its index, and where it meets zero; nothing when no segment falls (the tangent
// would never meet zero, and the division would fault).
std::optional<double> Intercept(std::span<const double> A, int n, int& idx) {
  const TSteepestSegment steepest = SteepestSegment(static_cast<uint32_t>(n), A);
  idx = steepest.Idx;
  if (!(steepest.Slope < 0)) return std::nullopt;
  // Zero of the line through (idx, A[idx]): for idx = 3, A[3] = 0.8 and slope −0.1 it lies at 11,
  // which SlopeSize turns into 10·M.
  return -(A[idx] - idx * steepest.Slope) / steepest.Slope;
}

}  // namespace

int ConditionCoefficients(std::span<double> A, int n) {
  if (static_cast<int>(A.size()) < n / 4 + 21) throw std::out_of_range("ConditionCoefficients: A too short");
  int idx = 1;
  Intercept(A, n, idx);
  const double slope = A[idx + 1] - A[idx];
  const double intercept = A[idx] - idx * slope;
  // Extends the steepest segment back to L = 0: A[3] = 0.8 and A[4] = 0.7 give A[2] = 0.9 and A[1]
  // = 1.0. Scaling has to follow, since this can change the maximum.
  for (int j = idx; j >= 1; --j) A[j] = j * slope + intercept;
  NormaliseToMaxUnlessZero(A, static_cast<uint32_t>(n / 4 + 20));
  return idx;
}

TSizeDistribution SizeDistribution(std::span<const double> A, int n, double m, const TDerivativeFilter& filter,
                                   int lastHarmonic) {
  const int p = filter.Points;
  const int quarter = n / 4;
  if (static_cast<int>(A.size()) < quarter + p + 1) throw std::out_of_range("SizeDistribution: A too short");
  TSizeDistribution r;
  r.N = n;
  r.M = m;
  r.D.assign(static_cast<std::size_t>(std::max(quarter, std::max(4, p))) + 1, 0.0);
  const auto& c = filter.Coefficients;
  const int np = 2 * p + 1;
  // D[s] belongs to harmonic s − 1 and reads A up to harmonic s − 1 + p.
  const int last = lastHarmonic >= quarter ? quarter : std::min(quarter, lastHarmonic + 1 - p);
  for (int s = p + 1; s <= last; ++s) {
    double sum = 0;
    for (int lag = -p; lag <= p; ++lag) sum += c[((np - lag) % np) + 1] * A[s + lag];
    r.D[s] = std::max(sum, 0.0);
  }
  NormaliseToMaxUnlessZero(r.D, static_cast<uint32_t>(std::max(quarter - 4, 0)));
  r.X0 = Intercept(A, n, r.Idx);
  for (int s = 1; s <= quarter - 3; ++s) {
    r.S0 += r.D[s + 1];
    r.S1 += s * r.D[s + 1];
  }
  return r;
}

TSlopeEstimate InitialSlopeSize(std::span<const double> A, int last, double m, int first) {
  TSlopeEstimate e;
  last = std::min(last, static_cast<int>(A.size()) - 2);
  if (last < 2 || first + 2 > last) return e;
  const auto fall = [&](int k) { return A[k + 1] - A[k + 2]; };  // from harmonic k to k + 1
  int h = first;
  if (first == 0) {
    while (h < 3 && h + 3 <= last && fall(h) > 2 * fall(h + 1)) ++h;
    if (h == 0) {
      while (h + 3 <= last && fall(h + 1) > fall(h)) ++h;
      e.TangentAt = h > 0 ? h + 0.5 : 0;
    }
  }
  e.First = h;
  // Newton form through harmonics h, h + 1, h + 2: q(x) = A_h + b·(x − h) + c·(x − h)(x − h − 1).
  const double a0 = A[h + 1], b = A[h + 2] - A[h + 1], c = (A[h + 3] - 2 * A[h + 2] + A[h + 1]) / 2;
  const double x = e.TangentAt - h;
  const double value = a0 + b * x + c * x * (x - 1);
  const double slope = b + c * (2 * x - 1);
  if (!(slope < 0) || !(value > 0)) return e;
  e.Size = (e.TangentAt > 0 ? value / -slope : e.TangentAt + value / -slope) * m;
  return e;
}

int ConditionedStart(std::span<const double> A, int last) {
  last = std::min(last, static_cast<int>(A.size()) - 2);
  const auto fall = [&](int k) { return A[k + 1] - A[k + 2]; };
  const double tolerance = 2e-6 * std::fabs(A[1]);
  int h = 0;
  while (h + 2 <= last && std::fabs(fall(h + 1) - fall(h)) <= tolerance) ++h;
  return h >= 1 ? h + 1 : 0;  // three or more points on one line: the last of them is the first real value
}

std::optional<double> TSizeDistribution::DistributionSize() const {
  if (!HasMean()) return std::nullopt;
  return MeanHarmonic() * M;
}

std::optional<double> TSizeDistribution::SlopeSize() const {
  if (!X0) return std::nullopt;
  return (*X0 - 1) * M;  // index 1 holds L = 0
}

std::string DistributionFileText(const TSizeDistribution& dist) {
  std::string text;
  for (int s = 1; s <= dist.N / 4 - 4; ++s) text += CFormat("%g\t%g\n", s * dist.M, dist.D[s + 1]);
  return text;
}

double ReferenceLogNormal(double x) {
  // x must be positive. The mean of this density is exp(−0.133 + 0.145), about 1.01, which suits a
  // relative size.
  const double l = std::log(x) + 0.133;
  return 1.0 / (x * std::sqrt(0.29) * std::sqrt(2 * std::numbers::pi)) * std::exp(-l * l / 0.58);
}

std::vector<double> CumulativeDistribution(const TSizeDistribution& dist) {
  if (!dist.HasMean()) return {};
  const int last = dist.N / 4 - 3;
  std::vector<double> c(static_cast<std::size_t>(std::max(last, 1)) + 1, 0.0);
  double sum = 0;
  // S0 also contains D[2], so the last entry reaches 1 only when D[2] is zero, as it is for p ≥ 2.
  for (int s = 2; s <= last; ++s) {
    sum += dist.D[s + 1];
    c[s] = sum / dist.S0;
  }
  return c;
}

}  // namespace oreval
