// Savitzky–Golay coefficients against the classic tables, their sums, and the LU solver behind them.
#include "treatment/savitzky_golay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "fit/nr_arrays.h"

namespace oreval {
namespace {

// Coefficient of offset k (−nl ≤ k ≤ nr) in wrap-around order.
double At(const std::vector<double>& c, int np, int k) { return c[((np - k) % np) + 1]; }

// The direct index checks pin the storage order without going through At: for np = 5, offset 0
// sits in c[1], −1 in c[2] and −2 in c[3], while the positive offsets fill from the end, +1 in
// c[5] and +2 in c[4].
TEST(Savgol, FivePointQuadraticSmoothingIsTheClassicTable) {
  // Sized np + 1 because the coefficients occupy indexes 1 to np.
  std::vector<double> c(6, 0.0);
  ASSERT_TRUE(savgol(c, 5, 2, 2, 0, 2));
  const double expected[] = {-3, 12, 17, 12, -3};  // ×1/35 for offsets −2 … 2
  for (int k = -2; k <= 2; ++k) EXPECT_NEAR(At(c, 5, k), expected[k + 2] / 35.0, 1e-14) << "offset " << k;
  EXPECT_NEAR(c[1], 17 / 35.0, 1e-14);
  EXPECT_NEAR(c[2], 12 / 35.0, 1e-14);  // one place left
  EXPECT_NEAR(c[3], -3 / 35.0, 1e-14);
  EXPECT_NEAR(c[4], -3 / 35.0, 1e-14);  // two places right
  EXPECT_NEAR(c[5], 12 / 35.0, 1e-14);
}

TEST(Savgol, FivePointFirstDerivativeIsTheClassicTable) {
  std::vector<double> c(6, 0.0);
  ASSERT_TRUE(savgol(c, 5, 2, 2, 1, 2));
  // The weights are k over the sum of k² in the window, 4 + 1 + 0 + 1 + 4 = 10, so a ramp rising
  // by 1 per sample yields a slope of 1.
  for (int k = -2; k <= 2; ++k) EXPECT_NEAR(At(c, 5, k), k / 10.0, 1e-14) << "offset " << k;
}

// A constant signal must survive smoothing unchanged and have zero derivative, which fixes the sum
// of the weights. The cases include a lopsided window (4 left, 2 right) and a long one of 99
// points.
TEST(Savgol, SmoothingSumsToOneAndDerivativesToZero) {
  struct Case {
    int nl, nr, ld, m;
  } cases[] = {{3, 3, 2, 3}, {3, 3, 0, 3}, {5, 5, 0, 4}, {4, 2, 0, 2}, {6, 6, 1, 4}, {10, 10, 3, 6}, {49, 49, 2, 3}};
  for (const Case& t : cases) {
    const int np = t.nl + t.nr + 1;
    std::vector<double> c(np + 1, 0.0);
    ASSERT_TRUE(savgol(c, np, t.nl, t.nr, t.ld, t.m));
    const double sum = std::accumulate(c.begin() + 1, c.end(), 0.0);
    EXPECT_NEAR(sum, t.ld == 0 ? 1.0 : 0.0, 1e-10) << t.nl << "/" << t.nr << " ld " << t.ld << " m " << t.m;
  }
}

TEST(Savgol, ReproducesThePolynomialCoefficientOfAnExactCubic) {
  // On samples of a cubic the degree-3 filter returns the x^ld coefficient at the centre, with no ld! factor.
  const int nl = 3, nr = 3, np = 7;
  auto cubic = [](double x) { return 2.0 - 1.5 * x + 0.75 * x * x + 0.25 * x * x * x; };
  const double coefficient[] = {2.0, -1.5, 0.75, 0.25};
  for (int ld = 0; ld <= 3; ++ld) {
    std::vector<double> c(np + 1, 0.0);
    ASSERT_TRUE(savgol(c, np, nl, nr, ld, 3));
    double value = 0.0;
    // x is the offset from the centre, so ld = 2 must give 0.75, not the second derivative 1.5.
    for (int k = -nl; k <= nr; ++k) value += At(c, np, k) * cubic(k);
    EXPECT_NEAR(value, coefficient[ld], 1e-12) << "ld " << ld;
  }
}

// A cubic has four coefficients, which three points cannot determine, and half windows of 3 and 3
// need np to be at least 7.
TEST(Savgol, ArgumentsThatDefineNoFilterGiveZerosAndFalse) {
  struct Case {
    const char* name;
    int np, nl, nr, ld, m;
  } cases[] = {{"order above degree", 7, 3, 3, 4, 3},
               {"window too small for degree", 3, 1, 1, 0, 3},
               {"negative half window", 7, -1, 3, 0, 2},
               {"np below the window", 5, 3, 3, 0, 2}};
  for (const Case& t : cases) {
    // Filled with 7 so that the zeros checked below must have been written by savgol.
    std::vector<double> c(t.np + 1, 7.0);
    nr::NumericalError("");
    EXPECT_FALSE(savgol(c, t.np, t.nl, t.nr, t.ld, t.m)) << t.name;
    EXPECT_EQ(nr::LastNumericalError(), "bad args in savgol") << t.name;
    for (int i = 1; i <= t.np; ++i) EXPECT_EQ(c[i], 0.0) << t.name << " c[" << i << "]";
  }
  // np = 5 needs an element c[5], which a vector of five lacks; the other arguments are those of
  // the first test.
  std::vector<double> tooShort(5, 0.0);
  EXPECT_FALSE(savgol(tooShort, 5, 2, 2, 0, 2));
}

TEST(Lu, SolvesAPermutedSystemAndReportsTheParity) {
  // The first pivot must come from row 2; the solution is (1, 2, 3).
  TLuMatrix a = MakeLuMatrix(3);
  // The zero at the top left forces a row exchange. It is the only one needed, hence the parity of
  // −1 below.
  const double rows[3][3] = {{0, 2, 1}, {4, 1, 0}, {1, 1, 3}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i + 1][j + 1] = rows[i][j];
  std::vector<double> b{0, 7, 6, 12};
  std::vector<int> indx(4, 0);
  double d = 0;
  ASSERT_TRUE(ludcmp(a, 3, indx, d));
  EXPECT_EQ(indx[1], 2);
  EXPECT_EQ(d, -1.0);
  LuBackSubstitute(a, 3, indx, b);
  EXPECT_NEAR(b[1], 1.0, 1e-14);
  EXPECT_NEAR(b[2], 2.0, 1e-14);
  EXPECT_NEAR(b[3], 3.0, 1e-14);
}

TEST(Lu, ZeroRowIsRefusedWithoutTouchingTheMatrix) {
  TLuMatrix a = MakeLuMatrix(2);
  a[1][1] = 1.0;
  a[1][2] = 2.0;
  const TLuMatrix before = a;
  std::vector<int> indx(3, 0);
  double d = 0;
  // The refusal has to come before the first write to a, since the whole matrix is compared with
  // its copy.
  EXPECT_FALSE(ludcmp(a, 2, indx, d));
  EXPECT_EQ(a, before);
}

}  // namespace
}  // namespace oreval
