// Vector logarithm and exponential: ln x = e·ln 2 + 2·atanh((f − 1)/(f + 1)) with f in [√½, √2);
// exp x = 2ⁿ·exp(r) with |r| ≤ ½·ln 2 by its Taylor series to the 12th power.
#include "fit/vector_math.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fit/vector_clones.h"

namespace oreval {

namespace {

// Internal helpers, always inlined into the clones: the vector-return ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double v4d __attribute__((vector_size(32)));
typedef long long v4l __attribute__((vector_size(32)));

constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2 split so that n·kLn2Hi is exact
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLog2e = 1.44269504088896338700e+00;
constexpr double kSqrt2 = 1.41421356237309504880e+00;
constexpr double kRoundMagic = 6755399441055744.0;  // 1.5·2⁵², adding it rounds to an integer in the low bits
constexpr double kExpLimit = 1100 * 0.6931471805599453;

[[gnu::always_inline]] inline v4d Splat(double v) { return v4d{v, v, v, v}; }
[[gnu::always_inline]] inline v4l SplatL(long long v) { return v4l{v, v, v, v}; }

[[gnu::always_inline]] inline v4d Log(v4d g) {
  const v4l bits = (v4l)g;
  const v4l mant = (bits & SplatL(0x000FFFFFFFFFFFFFLL)) | SplatL(0x3FF0000000000000LL);
  v4d f = (v4d)mant;                  // [1, 2)
  const v4l big = f > Splat(kSqrt2);  // −1 where f is moved down to [√½, 1)
  f = big ? f * 0.5 : f;
  // The biased exponent (plus one where f was halved) as a double, exactly, through the 2⁵² trick.
  const v4l ebits = ((bits >> 52) & SplatL(0x7FF)) - big;
  const v4l magic = ebits | SplatL(0x4330000000000000LL);
  const v4d e = (v4d)magic - Splat(4503599627370496.0 + 1023.0);
  const v4d s = (f - 1.0) / (f + 1.0);
  const v4d z = s * s;
  v4d q = Splat(1.0 / 21);
  for (const double c : {1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3})
    q = q * z + c;
  const v4d twoS = s + s;
  return e * kLn2Hi + (twoS + (twoS * z * q + e * kLn2Lo));
}

[[gnu::always_inline]] inline v4d Exp(v4d x) {
  x = x < Splat(-kExpLimit) ? Splat(-kExpLimit) : x;
  x = x > Splat(kExpLimit) ? Splat(kExpLimit) : x;
  const v4d t = x * kLog2e + kRoundMagic;
  const v4d n = t - kRoundMagic;
  const v4d magic = Splat(kRoundMagic);
  const v4l ni = (v4l)t - (v4l)magic;  // n as an integer
  const v4d r = (x - n * kLn2Hi) - n * kLn2Lo;
  v4d p = Splat(1.0 / 479001600);  // 1/12!
  for (const double c : {1.0 / 39916800, 1.0 / 3628800, 1.0 / 362880, 1.0 / 40320, 1.0 / 5040, 1.0 / 720, 1.0 / 120,
                         1.0 / 24, 1.0 / 6, 1.0 / 2, 1.0, 1.0})
    p = p * r + c;
  // 2ⁿ in two factors, each a normal double, so that under- and overflow happen in the last product.
  const v4l n1 = ni >> 1, n2 = ni - n1;
  const v4l b1 = (n1 + 1023) << 52, b2 = (n2 + 1023) << 52;
  return p * (v4d)b1 * (v4d)b2;
}

}  // namespace

OREVAL_VECTOR_CLONES
void LogAndPowerBlock(const double* g, const double* m, double* lg, double* p, int n) {
  int i = 0;
  // Two vectors per round: the series are chains of dependent steps, two chains keep the units busy.
  for (; i + 8 <= n; i += 8) {
    v4d g0, g1, m0, m1;
    std::memcpy(&g0, g + i, sizeof g0);
    std::memcpy(&g1, g + i + 4, sizeof g1);
    std::memcpy(&m0, m + i, sizeof m0);
    std::memcpy(&m1, m + i + 4, sizeof m1);
    const v4d l0 = Log(g0), l1 = Log(g1);
    const v4d e0 = Exp(-m0 * l0), e1 = Exp(-m1 * l1);
    std::memcpy(lg + i, &l0, sizeof l0);
    std::memcpy(lg + i + 4, &l1, sizeof l1);
    std::memcpy(p + i, &e0, sizeof e0);
    std::memcpy(p + i + 4, &e1, sizeof e1);
  }
  for (; i + 4 <= n; i += 4) {
    v4d gv, mv;
    std::memcpy(&gv, g + i, sizeof gv);
    std::memcpy(&mv, m + i, sizeof mv);
    const v4d l = Log(gv);
    const v4d e = Exp(-mv * l);
    std::memcpy(lg + i, &l, sizeof l);
    std::memcpy(p + i, &e, sizeof e);
  }
  if (i < n) {  // the last few points, padded with harmless values
    v4d gv = Splat(1.0), mv = Splat(1.0);
    std::memcpy(&gv, g + i, sizeof(double) * static_cast<std::size_t>(n - i));
    std::memcpy(&mv, m + i, sizeof(double) * static_cast<std::size_t>(n - i));
    const v4d l = Log(gv);
    const v4d e = Exp(-mv * l);
    std::memcpy(lg + i, &l, sizeof(double) * static_cast<std::size_t>(n - i));
    std::memcpy(p + i, &e, sizeof(double) * static_cast<std::size_t>(n - i));
  }
}

}  // namespace oreval
