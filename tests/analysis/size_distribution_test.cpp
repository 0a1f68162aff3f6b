// Known answers of the coefficient conditioning and the column-length distribution.
#include "analysis/size_distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numtext.h"

namespace oreval {
namespace {

// A[k] = f(k − 1) for k = 1 … n/2, the shape of a single-line coefficient vector.
template <typename F>
std::vector<double> Coefficients(int n, F f) {
  std::vector<double> a(n / 2 + 1, 0.0);
  for (int k = 1; k <= n / 2; ++k) a[k] = f(k - 1);
  return a;
}

TEST(ConditionCoefficients, LinearFallKeepsItsLineAndMeetsZeroWhereTheLineDoes) {
  auto a = Coefficients(256, [](int h) { return 1 - 0.01 * h; });
  const auto before = a;
  EXPECT_EQ(ConditionCoefficients(a, 256), 3) << "equally steep segments: the first examined one wins";
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(a[k], before[k], 1e-12) << k;
  const TSizeDistribution d = SizeDistribution(a, 256, 5.0, MakeDerivativeFilter(2, 2));
  EXPECT_EQ(d.Idx, 3);
  ASSERT_TRUE(d.X0);
  // The line 1.01 − 0.01·k (k the vector index) reaches zero at index 101.
  EXPECT_NEAR(*d.X0, 101.0, 1e-9);
  EXPECT_NEAR(*d.SlopeSize(), 500.0, 1e-7);  // the line reaches zero at L = 100·M
}

TEST(ConditionCoefficients, ReplacesTheHookByTheSteepestTangentAndNormalises) {
  // A low start (the hook) rising to 0.8, then a fall that is steepest between indices 6 and 7.
  auto a = Coefficients(256, [](int h) {
    if (h < 5) return 0.5 + 0.06 * h;
    if (h == 5) return 0.775;
    return std::max(0.0, 0.8 - 0.05 * (h - 4));
  });
  const int idx = ConditionCoefficients(a, 256);
  EXPECT_EQ(idx, 6);
  const double slope = a[idx + 1] - a[idx];
  for (int k = 1; k < idx; ++k) EXPECT_NEAR(a[k + 1] - a[k], slope, 1e-12) << k;
  EXPECT_DOUBLE_EQ(*std::max_element(a.begin() + 1, a.begin() + 256 / 4 + 21), 1.0);
}

TEST(SizeDistribution, ZeroDistributionHasNoMeanAndNoNaN) {
  auto a = Coefficients(512, [](int h) { return std::exp(-h / 20.0); });
  ConditionCoefficients(a, 512);
  // A filter of degree 1 has no second derivative: it is refused and every value of D stays 0.
  const TDerivativeFilter refused = MakeDerivativeFilter(1, 2);
  EXPECT_FALSE(refused.Valid);
  const TSizeDistribution d = SizeDistribution(a, 512, 5.0, refused);
  EXPECT_EQ(d.S0, 0);
  EXPECT_FALSE(d.DistributionSize());
  EXPECT_TRUE(CumulativeDistribution(d).empty());
  for (double v : d.D) EXPECT_FALSE(std::isnan(v));
}

TEST(InitialSlopeSize, TangentAtZeroWithoutTheSecantsBias) {
  struct TCase {
    const char* What;
    double (*A)(int);  // harmonic → coefficient, M = 5 Å
    double Size;       // Å
    double Tolerance;
    int First;
    double TangentAt;
  };
  const TCase cases[] = {
      // −1/A′(0) of exp(−L/100): the quadratic's error is of order (Δ/La)², 0.1 %.
      {"exponential", [](int h) { return std::exp(-h * 5 / 100.0); }, 100, 0.1, 0, 0},
      {"exponential, coarse", [](int h) { return std::exp(-h * 5 / 25.0); }, 25, 0.5, 0, 0},
      // A hook at L = 0 (the first fall four times the next) is skipped; the tangent stays at L = 0, on the
      // quadratic through harmonics 1–3 extrapolated there.
      {"hook", [](int h) { return h == 0 ? 1.0 : 0.9 * std::exp(-h * 5 / 100.0); }, 100, 0.5, 1, 0},
      // A flat start is followed to the steepest fall: 1 − (h/10)² up to harmonic 5, then on along its tangent
      // there; half-way to harmonic 6 the curve is 0.70 and falls 0.1 per harmonic: a decay length of 7.
      {"flat start", [](int h) { return h <= 5 ? 1 - h * h / 100.0 : 0.75 - 0.1 * (h - 5); }, 35, 1e-9, 5, 5.5},
      // An exponential that starts flat (as the quotient of two fitted shapes of exponents above 1 does) reads its
      // decay length, not the tangent's zero one tangent point farther out.
      {"exponential after a flat start",
       [](int h) { return h <= 2 ? 1 - 0.004 * h * h : 0.984 * std::exp(-(h - 2) * 5 / 100.0); }, 100, 2.5, 2, 2.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const auto a = Coefficients(512, c.A);
    const TSlopeEstimate e = InitialSlopeSize(a, 128, 5.0);
    ASSERT_TRUE(e.Size);
    EXPECT_NEAR(*e.Size, c.Size, c.Tolerance);
    EXPECT_EQ(e.First, c.First);
    EXPECT_EQ(e.TangentAt, c.TangentAt);
  }
  EXPECT_FALSE(InitialSlopeSize(Coefficients(512, [](int) { return 1.0; }), 128, 5.0).Size) << "no fall";
}

TEST(SizeDistribution, StopsWhereTheFilterWouldReachPastTheLastHarmonic) {
  auto a = Coefficients(512, [](int h) { return h < 40 ? std::exp(-h / 20.0) : 0.0; });  // cut after harmonic 39
  const TSizeDistribution cut = SizeDistribution(a, 512, 5.0, MakeDerivativeFilter(2, 2), 39);
  EXPECT_GT(cut.D[38], 0) << "harmonic 37 reads harmonics 35–39";
  for (std::size_t s = 39; s < cut.D.size(); ++s) EXPECT_EQ(cut.D[s], 0) << s;
  const TSizeDistribution spiked = SizeDistribution(a, 512, 5.0, MakeDerivativeFilter(2, 2));
  EXPECT_GT(*std::max_element(spiked.D.begin() + 39, spiked.D.end()), 0.5) << "the step at the cut, as a spike";
}

TEST(SizeDistribution, FilterStartsAfterItsHalfWindow) {
  struct TCase {
    int Points;
    int FirstFiltered;
  };
  for (const TCase c : {TCase{2, 3}, TCase{9, 10}}) {
    auto a = Coefficients(512, [](int h) { return std::exp(-h / 20.0); });  // convex: positive everywhere
    ConditionCoefficients(a, 512);
    const TSizeDistribution d = SizeDistribution(a, 512, 5.0, MakeDerivativeFilter(2, c.Points));
    for (int s = 1; s < c.FirstFiltered; ++s) EXPECT_EQ(d.D[s], 0) << "p " << c.Points << " s " << s;
    EXPECT_GT(d.D[c.FirstFiltered], 0) << "p " << c.Points;
    if (c.Points == 2) {
      EXPECT_EQ(DistributionFileText(d).substr(0, 4), "5\t0\n") << "first line holds D[2] = 0";
    }
  }
}

TEST(SizeDistribution, FileHasNOverFourMinusFourLines) {
  for (const auto& [n, lines] : {std::pair{256, 60}, std::pair{512, 124}, std::pair{1024, 252}}) {
    auto a = Coefficients(n, [](int h) { return std::exp(-h / 15.0); });
    ConditionCoefficients(a, n);
    const std::string text = DistributionFileText(SizeDistribution(a, n, 2.5, MakeDerivativeFilter(2, 2)));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), lines) << n;
    EXPECT_DOUBLE_EQ(AtoF(text.substr(text.rfind('\n', text.size() - 2) + 1)), lines * 2.5) << "last line s = N/4 − 4";
  }
}

}  // namespace
}  // namespace oreval
