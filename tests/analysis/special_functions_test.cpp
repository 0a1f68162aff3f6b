// Values of log-gamma, the incomplete gamma function, the error function and the two curve routines.
#include "analysis/special_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/curve_tools.h"

namespace oreval {
namespace {

TEST(LogGamma, MatchesKnownValuesToTenDigits) {
  struct Case {
    float x;
    double expected;
  } cases[] = {{1.0f, 0.0},
               {0.5f, std::log(std::sqrt(3.141592653589793))},
               {2.0f, 0.0},
               {5.0f, std::log(24.0)},
               {0.1f, std::lgamma(static_cast<double>(0.1f))},
               {30.0f, std::lgamma(30.0)}};
  for (const Case& c : cases)
    EXPECT_NEAR(LogGamma(c.x), c.expected, 1e-10 * std::max(1.0, std::fabs(c.expected))) << c.x;
}

TEST(IncompleteGammaP, MatchesClosedFormsOnBothBranches) {
  // P(1, x) = 1 − e^−x; P(2, x) = 1 − (1 + x) e^−x; the series serves x < a + 1, the fraction the rest.
  for (float x : {0.0f, 0.3f, 1.5f, 2.5f, 6.0f, 15.0f}) {
    EXPECT_NEAR(IncompleteGammaP(1.0f, x), 1.0 - std::exp(-x), 2e-7) << "a 1, x " << x;
    EXPECT_NEAR(IncompleteGammaP(2.0f, x), 1.0 - (1.0 + x) * std::exp(-x), 2e-7) << "a 2, x " << x;
  }
}

TEST(ErrorFunction, IsOddAndAgreesWithErfToSevenDigits) {
  EXPECT_EQ(ErrorFunction(0.0f), 0.0f);
  for (float x : {0.05f, 0.5f, 1.0f, 1.2f, 2.0f, 3.0f, 4.5f}) {
    EXPECT_NEAR(ErrorFunction(x), std::erf(static_cast<double>(x)), 3e-7) << x;
    EXPECT_EQ(ErrorFunction(-x), -ErrorFunction(x)) << x;
  }
}

TEST(NormaliseToMax, DividesByTheLargestEvenWhenNegative) {
  std::vector<double> v{99.0, 2.0, 8.0, 4.0};
  NormaliseToMax(v, 3);
  EXPECT_EQ(v, (std::vector<double>{99.0, 0.25, 1.0, 0.5}));
  std::vector<double> neg{0.0, -4.0, -2.0};
  NormaliseToMax(neg, 2);
  EXPECT_EQ(neg, (std::vector<double>{0.0, 2.0, 1.0}));
}

TEST(TangentIntercept, PicksTheFirstSteepestSegmentAndItsZero) {
  // n = 40: segments k = 3 … 9. Falls of 1 at k = 3, 2 at k = 5 and again at k = 7.
  std::vector<double> a(12, 0.0);
  const double values[] = {0, 20, 20, 20, 19, 19, 17, 17, 15, 15, 15, 15};
  for (int i = 0; i < 12; ++i) a[i] = values[i];
  int idx = 0;
  const double x = TangentIntercept(40, a, idx);
  EXPECT_EQ(idx, 5);
  EXPECT_DOUBLE_EQ(x, 5.0 + 19.0 / 2.0);  // the line through (5, 19) with slope −2
}

TEST(TangentIntercept, ShortCurveExaminesNoSegment) {
  std::vector<double> a{0.0, 250.0, 1.0, 0.0};
  int idx = 0;
  EXPECT_DOUBLE_EQ(TangentIntercept(15, a, idx), 1.0 - 250.0 / 100000.0);
  EXPECT_EQ(idx, 1);
}

}  // namespace
}  // namespace oreval
