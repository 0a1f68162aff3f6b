// Vector logarithm and power against the C library over the arguments the model meets.
#include "fit/vector_math.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

namespace oreval {
namespace {

// Runs LogAndPowerBlock once over a long list of bases and exponents and compares each logarithm
// and each g^−m with std::log and std::exp.
TEST(VectorMath, LogAndPowerAgreeWithTheLibrary) {
  std::vector<double> g, m;
  for (double v = 1.0; v < 1e12; v *= 1.0137) g.push_back(v);
  // Adds bases barely above 1, on both sides of √2, and very large.
  for (double v : {1.0 + 1e-15, 1.0 + 1e-9, 1.41421356, 1.41421357, 2.0, 1e300}) g.push_back(v);
  for (std::size_t i = 0; i < g.size(); ++i) m.push_back(0.8 + 99.2 * static_cast<double>(i % 97) / 96);
  std::vector<double> lg(g.size()), p(g.size());
  std::feclearexcept(FE_ALL_EXCEPT);
  LogAndPowerBlock(g.data(), m.data(), lg.data(), p.data(), static_cast<int>(g.size()));
  // Underflow is left out of the mask, since large bases with large exponents do underflow.
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID));
  for (std::size_t i = 0; i < g.size(); ++i) {
    const double l = std::log(g[i]);
    EXPECT_NEAR(lg[i], l, 4e-16 * std::max(std::fabs(l), 1e-300) + 1e-300) << g[i];
    const double e = std::exp(-m[i] * l);
    // An error in the logarithm is magnified by m·l, so the tolerance grows with it.
    if (e > 1e-300)
      EXPECT_NEAR(p[i], e, 4e-16 * e + 1e-15 * std::fabs(m[i] * l) * e) << g[i] << "^-" << m[i];
    else
      EXPECT_LT(p[i], 1e-290);
  }
  EXPECT_EQ(lg[0], 0.0);
  EXPECT_EQ(p[0], 1.0);
}

}  // namespace
}  // namespace oreval
