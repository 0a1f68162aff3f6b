// Transform identities of the radix-2 kernels and the convolution built on them.
#include "analysis/fourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "fit/nr_arrays.h"

namespace oreval {
namespace {

// Checks the transforms against slow direct sums, and the convolution against weighted sums and
// round trips. Arrays count from 1, so a vector for n values has n + 1 elements and index 0 is
// padding. A full spectrum keeps harmonic k as real and imaginary part at 2k + 1 and 2k + 2.
// ComplexFft and RealFft overwrite their argument, so tests that compare with the input copy it
// first. Neither scales its result: a round trip multiplies by the length for ComplexFft and by
// half of it for RealFft.
constexpr double kPi = 3.141592653589793;

// A deterministic, non-symmetric test sequence [1..n].
std::vector<double> Sequence(uint32_t n, double phase) {
  std::vector<double> v(n + 1, 0.0);
  // The mix of an oscillation, a parabola and a period of 3 gives harmonics with both real and
  // imaginary parts, so a wrong sign in the exponent would show.
  for (uint32_t j = 1; j <= n; ++j) v[j] = std::sin(0.7 * j + phase) + 0.01 * j * j - 0.3 * (j % 3);
  return v;
}

// Direct sum F(k) = Σ f(j) exp(+2πi jk/n), f(j) = v[j+1].
std::complex<double> Dft(const std::vector<double>& v, uint32_t n, uint32_t k) {
  std::complex<double> sum = 0;
  // The product starts with the double 2 * kPi, so j * k / n is neither cut to an integer nor
  // wrapped as one.
  for (uint32_t j = 0; j < n; ++j) sum += v[j + 1] * std::polar(1.0, 2 * kPi * j * k / n);
  return sum;
}

TEST(ComplexFft, MatchesTheDirectSumWithPositiveSignAndInverseIsUnnormalised) {
  const uint32_t nn = 16;
  std::vector<double> re = Sequence(nn, 0.1), im = Sequence(nn, 2.0);
  std::vector<double> data(2 * nn + 1, 0.0);
  for (uint32_t j = 1; j <= nn; ++j) {
    data[2 * j - 1] = re[j];
    data[2 * j] = im[j];
  }
  const std::vector<double> input = data;
  ComplexFft(data, nn, 1);
  for (uint32_t k = 0; k < nn; ++k) {
    std::complex<double> expected = 0;
    for (uint32_t j = 0; j < nn; ++j) {
      expected += std::complex<double>(re[j + 1], im[j + 1]) * std::polar(1.0, 2 * kPi * j * k / nn);
    }
    EXPECT_NEAR(data[2 * k + 1], expected.real(), 1e-12) << "harmonic " << k;
    EXPECT_NEAR(data[2 * k + 2], expected.imag(), 1e-12) << "harmonic " << k;
  }
  ComplexFft(data, nn, -1);
  for (uint32_t i = 1; i <= 2 * nn; ++i) EXPECT_NEAR(data[i], nn * input[i], 1e-12) << "element " << i;
  EXPECT_EQ(data[0], 0.0);
}

TEST(RealFft, ImpulseGivesUnitSpectrumInPackedOrder) {
  const uint32_t n = 16;
  std::vector<double> data(n + 1, 0.0);
  data[1] = 1.0;
  RealFft(data, n, 1);
  // For real input harmonics 0 and n / 2 are purely real, so they share the first two slots and n
  // reals hold the whole spectrum. The loop below therefore runs from 1 to n / 2 - 1.
  EXPECT_DOUBLE_EQ(data[1], 1.0);
  EXPECT_DOUBLE_EQ(data[2], 1.0);
  for (uint32_t k = 1; k < n / 2; ++k) {
    EXPECT_NEAR(data[2 * k + 1], 1.0, 1e-14) << "harmonic " << k;
    EXPECT_NEAR(data[2 * k + 2], 0.0, 1e-14) << "harmonic " << k;
  }
}

TEST(RealFft, PackedSpectrumMatchesTheDirectSum) {
  for (uint32_t n : {4u, 8u, 64u}) {
    std::vector<double> data = Sequence(n, 0.4);
    const std::vector<double> input = data;
    RealFft(data, n, 1);
    EXPECT_NEAR(data[1], Dft(input, n, 0).real(), 1e-11) << "n " << n;
    EXPECT_NEAR(data[2], Dft(input, n, n / 2).real(), 1e-11) << "n " << n;
    for (uint32_t k = 1; k < n / 2; ++k) {
      const auto f = Dft(input, n, k);
      EXPECT_NEAR(data[2 * k + 1], f.real(), 1e-11) << "n " << n << " harmonic " << k;
      EXPECT_NEAR(data[2 * k + 2], f.imag(), 1e-11) << "n " << n << " harmonic " << k;
    }
  }
}

TEST(RealFft, ForwardThenInverseGivesHalfNTimesTheInput) {
  for (uint32_t n : {4u, 256u, 1024u}) {
    std::vector<double> data = Sequence(n, 1.3);
    const std::vector<double> input = data;
    RealFft(data, n, 1);
    RealFft(data, n, -1);
    // The tolerance grows with n because the result does: at n = 1024 the input comes back 512
    // times larger.
    for (uint32_t j = 1; j <= n; ++j) EXPECT_NEAR(data[j], n / 2.0 * input[j], 1e-9 * n) << "n " << n << " j " << j;
  }
}

TEST(TwoRealFft, SeparatesBothFullSpectra) {
  const uint32_t n = 32;
  const std::vector<double> a = Sequence(n, 0.2), b = Sequence(n, 5.0);
  // Unlike RealFft's packed form, each result holds all n harmonics, including the upper half that
  // mirrors the lower one as conjugates, hence 2n + 1 elements.
  std::vector<double> fa(2 * n + 1, 0.0), fb(2 * n + 1, 0.0);
  TwoRealFft(a, b, fa, fb, n);
  for (uint32_t k = 0; k < n; ++k) {
    const auto ea = Dft(a, n, k), eb = Dft(b, n, k);
    EXPECT_NEAR(fa[2 * k + 1], ea.real(), 1e-11) << "harmonic " << k;
    EXPECT_NEAR(fa[2 * k + 2], ea.imag(), 1e-11) << "harmonic " << k;
    EXPECT_NEAR(fb[2 * k + 1], eb.real(), 1e-11) << "harmonic " << k;
    EXPECT_NEAR(fb[2 * k + 2], eb.imag(), 1e-11) << "harmonic " << k;
  }
}

TEST(Convlv, UnitResponseReturnsTheDataBothWays) {
  const uint32_t n = 64;
  const std::vector<double> data = Sequence(n, 0.9);
  std::vector<double> unit(n + 1, 0.0);
  // An impulse at lag 0 has the spectrum 1 throughout, so multiplying by it and dividing by it
  // both leave the data as they were.
  unit[1] = 1.0;
  for (int isign : {1, -1}) {
    std::vector<double> ans(2 * n + 1, 0.0);
    convlv(data, n, unit, isign, ans);
    for (uint32_t j = 1; j <= n; ++j) EXPECT_NEAR(ans[j], data[j], 1e-10) << "isign " << isign << " j " << j;
  }
}

TEST(Convlv, ConvolvesCircularlyWithWrapAroundResponseAndDeconvolutionUndoesIt) {
  const uint32_t n = 16;
  const std::vector<double> data = Sequence(n, 0.5);
  // Lags 0, +1 and −1 (the last element) in wrap-around order.
  std::vector<double> response(n + 1, 0.0);
  // The weights keep the spectrum's magnitude at 0.6 - 0.3 - 0.1 = 0.2 or more, so the later
  // division meets no vanishing harmonic.
  response[1] = 0.6;
  response[2] = 0.3;
  response[n] = 0.1;
  std::vector<double> ans(2 * n + 1, 0.0);
  convlv(data, n, response, 1, ans);
  for (uint32_t j = 0; j < n; ++j) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: j = 0 takes
    // its predecessor from data[16], and j = 15 its successor from data[1].
    const double expected = 0.6 * data[j + 1] + 0.3 * data[(j + n - 1) % n + 1] + 0.1 * data[(j + 1) % n + 1];
    EXPECT_NEAR(ans[j + 1], expected, 1e-10) << "j " << j;
  }
  // The result fills [1..n] of the longer ans, so that part alone goes back in as data.
  const std::vector<double> convolved(ans.begin(), ans.begin() + n + 1);
  std::vector<double> back(2 * n + 1, 0.0);
  convlv(convolved, n, response, -1, back);
  // The deconvolution divides by a magnitude taken from single-precision components.
  for (uint32_t j = 1; j <= n; ++j) EXPECT_NEAR(back[j], data[j], 1e-6) << "j " << j;
}

TEST(DeconvolveWithCutoff, KeepsEveryHarmonicOfAHarmlessResponseAndMatchesConvlv) {
  const uint32_t n = 16;
  std::vector<double> response(n + 1, 0.0), bump(n + 1, 0.0);
  response[1] = 0.6;
  response[2] = 0.3;
  response[n] = 0.1;
  for (uint32_t j = 1; j <= n; ++j) bump[j] = std::exp(-std::pow(j - 9.0, 2) / 2);
  // Data made by convolving a bump with the response: the quotient is the bump's spectrum, falling throughout.
  std::vector<double> data(2 * n + 1, 0.0);
  convlv(bump, n, response, 1, data);
  std::vector<double> plain(2 * n + 1, 0.0);
  convlv(data, n, response, -1, plain);
  const TCutDeconvolution cut = DeconvolveWithCutoff(data, n, response, 1e-3);
  EXPECT_EQ(cut.Cutoff, n / 2 + 1);
  for (uint32_t j = 1; j <= n; ++j) {
    EXPECT_NEAR(cut.Profile[j], plain[j], 1e-6) << "j " << j;
    EXPECT_NEAR(cut.Profile[j], bump[j], 1e-9) << "j " << j;
  }
}

TEST(DeconvolveWithCutoff, StopsWhereTheResponseFadesAndWhereTheQuotientRises) {
  const uint32_t n = 64;
  // A Gaussian response (lag 0 at element 1) whose harmonics fall below 1e-3 of harmonic 0 from k = 6 on:
  // |G_k|/|G_0| = exp(−2π²σ²k²/n²) with σ = 3 points.
  std::vector<double> response(n + 1, 0.0), data(n + 1, 0.0);
  for (uint32_t j = 1; j <= n; ++j) {
    const double lag = j <= n / 2 ? j - 1.0 : j - 1.0 - n;
    response[j] = std::exp(-lag * lag / 18);
    data[j] = std::exp(-lag * lag / 32);  // a wider Gaussian: the quotient falls as exp(−2π²·7·k²/n²)
  }
  const TCutDeconvolution cut = DeconvolveWithCutoff(data, n, response, 1e-3);
  int first = 0;
  for (uint32_t k = 1; k <= n / 2 && !first; ++k) {
    const double g = std::exp(-2 * std::numbers::pi * std::numbers::pi * 9 * k * k / (n * n)),
                 f = std::exp(-2 * std::numbers::pi * std::numbers::pi * 16 * k * k / (n * n));
    if (g < 1e-3 || f < 1e-3) first = static_cast<int>(k);
  }
  EXPECT_EQ(static_cast<int>(cut.Cutoff), first);
  for (uint32_t k = cut.Cutoff; k <= n / 2; ++k) EXPECT_EQ(cut.Quotient[k], 0.0) << k;
  EXPECT_GT(std::abs(cut.Quotient[cut.Cutoff - 1]), 0);
  EXPECT_LT(cut.ResponseNyquist, 1e-10);

  // Data narrower than the response: the quotient grows from harmonic 1 on, which no corrected profile does.
  std::vector<double> wider(n + 1, 0.0);
  for (uint32_t j = 1; j <= n; ++j) {
    const double lag = j <= n / 2 ? j - 1.0 : j - 1.0 - n;
    wider[j] = std::exp(-lag * lag / 8);  // narrower data than the response: the quotient grows with k
  }
  const TCutDeconvolution rising = DeconvolveWithCutoff(wider, n, response, 1e-3);
  EXPECT_EQ(rising.Cutoff, 1u);
}

TEST(Convlv, VanishingResponseHarmonicGivesZeroNotAFault) {
  const uint32_t n = 8;
  // A two-point average: its spectrum 0.5(1 + e^{2πik/n}) vanishes at the Nyquist harmonic only.
  std::vector<double> response(n + 1, 0.0);
  response[1] = 0.5;
  response[2] = 0.5;
  std::vector<double> data(n + 1, 0.0);
  for (uint32_t j = 1; j <= n; ++j) data[j] = (j % 2 ? 1.0 : -1.0) + 0.1 * j;  // has a Nyquist component
  std::vector<double> ans(2 * n + 1, 0.0);
  convlv(data, n, response, -1, ans);
  double nyquist = 0.0;
  for (uint32_t j = 1; j <= n; ++j) {
    ASSERT_TRUE(std::isfinite(ans[j])) << "j " << j;
    nyquist += (j % 2 ? 1.0 : -1.0) * ans[j];
  }
  EXPECT_NEAR(nyquist, 0.0, 1e-10);
  // Re-convolving gives back the data without its Nyquist part.
  const std::vector<double> deconvolved(ans.begin(), ans.begin() + n + 1);
  std::vector<double> again(2 * n + 1, 0.0);
  convlv(deconvolved, n, response, 1, again);
  double dataNyquist = 0.0;
  // Here the alternating sum is 8 - 0.4 = 7.6, so the lost harmonic amounts to 7.6 / 8 = 0.95 per
  // element with alternating sign: data[1] = 1.1 comes back as 0.15.
  for (uint32_t j = 1; j <= n; ++j) dataNyquist += (j % 2 ? 1.0 : -1.0) * data[j];
  for (uint32_t j = 1; j <= n; ++j) {
    EXPECT_NEAR(again[j], data[j] - (j % 2 ? 1.0 : -1.0) * dataNyquist / n, 1e-6) << "j " << j;
  }
}

TEST(Convlv, MeaninglessSignIsReportedAndTheComputationGoesOn) {
  const uint32_t n = 8;
  std::vector<double> data(n + 1, 1.0), unit(n + 1, 0.0), ans(2 * n + 1, 0.0);
  unit[1] = 1.0;
  // The last error is shared state that outlives a call, so it is overwritten first; a message
  // left by an earlier test could otherwise satisfy the check.
  nr::NumericalError("");
  convlv(data, n, unit, 0, ans);
  EXPECT_EQ(nr::LastNumericalError(), "No meaning for isign in convlv");
  for (uint32_t j = 1; j <= n; ++j) EXPECT_TRUE(std::isfinite(ans[j])) << j;
}

TEST(Fourier, ShortVectorsAreRefusedInsteadOfOverrun) {
  std::vector<double> data(16, 0.0);  // [1..15] only
  EXPECT_THROW(RealFft(data, 16, 1), std::out_of_range);
  std::vector<double> ans(16, 0.0);
  std::vector<double> full(17, 0.0);
  EXPECT_THROW(convlv(full, 16, full, 1, ans), std::out_of_range);
  // Storage is long enough for 12 complex values here; it is the length, not a power of two, that
  // is refused, and with a different exception.
  std::vector<double> twelve(25, 0.0);
  EXPECT_THROW(ComplexFft(twelve, 12, 1), std::invalid_argument);
}

}  // namespace
}  // namespace oreval
