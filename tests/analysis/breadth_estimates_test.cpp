// The breadth-based sizes and distortions: the factors, the standard's subtraction and the unusable cases.
#include "analysis/breadth_estimates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

  // A sample Gauss breadth below the standard's gives exactly 0; a Cauchy breadth below it no size (a negative
  // one would mean nothing), marked so the page can say why.
  const TSideEstimate narrow = SideBreadthEstimate(1.5, standardHalf * 0.5, standardK, 1.5, position, kLambda);
  EXPECT_EQ(*narrow.Distortion, 0.0);
  EXPECT_FALSE(narrow.Size);
  EXPECT_TRUE(narrow.CauchyNotAboveStandard);
  EXPECT_FALSE(e.CauchyNotAboveStandard);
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

// A profile of unit area in s sampled at n points step apart, its repetitions every n·step summed in.
std::vector<double> Periodic(int n, double step, const std::function<double(double)>& profile) {
  std::vector<double> p(n + 1, 0.0);
  for (int j = 1; j <= n; ++j)
    for (int m = -2000; m <= 2000; ++m) p[j] += profile((j - n / 2 + m * n) * step);
  return p;
}

TEST(VarianceSize, TailsOfALorentzianGiveItsAreaSizeAndOtherTailsNone) {
  const int n = 512;
  const double step = 1 / (512 * 5.0), w = 1 / (2 * std::numbers::pi * 125);  // ⟨L⟩area = 1/(2πw) = 125 Å
  const auto lorentz = [w](double s) { return w / std::numbers::pi / (s * s + w * w); };
  const TVarianceEstimate e = VarianceSize(Periodic(n, step, lorentz), n, n / 2, step);
  ASSERT_TRUE(e.Size);
  EXPECT_NEAR(*e.Size, 125, 0.5);
  EXPECT_NEAR(e.Inner / e.Outer, 1, 0.01);
  // Tails falling as 1/s⁴ leave the variance bounded: no size, and the two ranges disagree.
  const auto squared = [w](double s) { return 2 * w * w * w / std::numbers::pi / std::pow(s * s + w * w, 2); };
  const TVarianceEstimate bounded = VarianceSize(Periodic(n, step, squared), n, n / 2, step);
  EXPECT_FALSE(bounded.Size);
  EXPECT_GT(bounded.Inner / bounded.Outer, 1 + kVarianceAgreement);
  // The centre may lie anywhere: the grid wraps.
  std::vector<double> shifted = Periodic(n, step, lorentz);
  std::rotate(shifted.begin() + 1, shifted.begin() + 101, shifted.end());
  EXPECT_NEAR(*VarianceSize(shifted, n, n / 2 - 100, step).Size, *e.Size, 1e-9);
  EXPECT_FALSE(VarianceSize(std::vector<double>(n + 1, 0.0), n, n / 2, step).Size) << "nothing at all";
}

}  // namespace
}  // namespace oreval
