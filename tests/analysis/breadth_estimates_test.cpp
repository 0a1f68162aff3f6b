// The breadth-based sizes and distortions: the factors, the standard's subtraction and the unusable cases.
#include "analysis/breadth_estimates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace oreval {
namespace {

constexpr double kRad = std::numbers::pi / 180;
constexpr double kLambda = 1.541838;

double KFor(double halfWidth, double m) { return (std::pow(2.0, 1 / m) - 1) / (halfWidth * halfWidth); }

TEST(BreadthFactors, PureCauchySide) {
  EXPECT_DOUBLE_EQ(CauchyFraction(1), 0.750445 + 0.247681);
  EXPECT_DOUBLE_EQ(GaussFraction(1), 1.092228 - 1.163332 + 1.316944 - 1.131115);
  // A Lorentzian's integral breadth is π times its half width.
  EXPECT_NEAR(*PearsonIntegralBreadth(KFor(0.05, 1), 1), std::numbers::pi * 0.05, 1e-6);
}

TEST(SideBreadthEstimate, SubtractsTheStandardsComponents) {
  const double position = 40, theta = 20 * kRad;
  const double standardK = KFor(0.03, 1.5);
  const double standardHalf = static_cast<float>(*PearsonIntegralBreadth(standardK, 1.5) / 2);
  const double b = 0.12;  // half integral breadth of the sample side
  const TSideEstimate e = SideBreadthEstimate(1.2, b, standardK, 1.5, position, kLambda);
  const double cauchy = CauchyFraction(1.2) * 2 * b - CauchyFraction(1.5) * 2 * standardHalf;
  const double gauss =
      std::sqrt(std::pow(GaussFraction(1.2) * 2 * b, 2) - std::pow(GaussFraction(1.5) * 2 * standardHalf, 2));
  EXPECT_NEAR(*e.Size, kLambda / (cauchy * kRad * std::cos(theta)), 1e-9);
  EXPECT_NEAR(*e.Distortion, 0.25 * gauss * kRad / std::tan(theta), 1e-12);

  // A sample Gauss breadth below the standard's gives exactly 0; a Cauchy breadth below it a negative size.
  const TSideEstimate narrow = SideBreadthEstimate(1.5, standardHalf * 0.5, standardK, 1.5, position, kLambda);
  EXPECT_EQ(*narrow.Distortion, 0.0);
  EXPECT_LT(*narrow.Size, 0.0);
}

TEST(SideBreadthEstimate, UnusableInputsGiveNoValueInsteadOfInfinities) {
  const double k = KFor(0.03, 1.5);
  EXPECT_FALSE(SideBreadthEstimate(0.5, 0.1, k, 1.5, 40, kLambda).Size) << "sample exponent at ½";
  EXPECT_FALSE(SideBreadthEstimate(1.5, 0.1, k, 0.4, 40, kLambda).Distortion) << "standard exponent below ½";
  // The same breadth as the standard: no Cauchy breadth left, so no size, but a distortion of 0.
  const double half = static_cast<float>(*PearsonIntegralBreadth(k, 1.5) / 2);
  const TSideEstimate same = SideBreadthEstimate(1.5, half, k, 1.5, 40, kLambda);
  EXPECT_FALSE(same.Size);
  EXPECT_EQ(*same.Distortion, 0.0);
}

TEST(IntegralBreadthSize, ScherrerWithTheWavelengthAndNoValueForZeroBreadth) {
  EXPECT_NEAR(*IntegralBreadthSize(0.2, 40, kLambda), kLambda / (0.2 * kRad * std::cos(20 * kRad)), 1e-9);
  EXPECT_FALSE(IntegralBreadthSize(0, 40, kLambda));
}

TEST(VarianceSize, FollowsTheWavelengthAndRefusesAZeroVariance) {
  const int n = 256;
  std::vector<double> p(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) p[j] = 1 / (1 + std::pow((j - n / 2) / 6.0, 2));
  const auto copper = VarianceSize(p, 40, n, 35, 45, 1.541838);
  const auto cobalt = VarianceSize(p, 40, n, 35, 45, 1.790260);
  ASSERT_TRUE(copper && cobalt);
  EXPECT_NEAR(*cobalt / *copper, 1.790260 / 1.541838, 1e-12);
  // By hand: W from the weighted moments at a step of 10/256 degrees.
  double s0 = 0, s1 = 0, s2 = 0;
  for (int j = 1; j <= n; ++j) {
    const double t = 40 + (j - n / 2) * 10.0 / n;
    s0 += p[j];
    s1 += p[j] * t;
    s2 += p[j] * t * t;
  }
  const double w = (s2 / s0 - s1 * s1 / s0 / s0) * kRad * kRad;
  EXPECT_NEAR(*copper, 1.541838 * 10 * kRad / (2 * std::numbers::pi * std::numbers::pi * std::cos(20 * kRad) * w),
              1e-6 * *copper);

  std::vector<double> spike(n + 1, 0.0);
  spike[n / 2] = 1;
  EXPECT_FALSE(VarianceSize(spike, 40, n, 35, 45, kLambda)) << "no spread";
  EXPECT_FALSE(VarianceSize(std::vector<double>(n + 1, 0.0), 40, n, 35, 45, kLambda)) << "nothing at all";
}

}  // namespace
}  // namespace oreval
