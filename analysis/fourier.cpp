// Radix-2 complex and real transforms and the convolution built on them.
#include "analysis/fourier.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "fit/nr_arrays.h"

namespace oreval {

namespace {

constexpr double kTwoPi = 6.28318530717959;
constexpr double kPi = 3.141592653589793;

// The 1-based range [1..last] must fit into the span (element 0 included).
template <typename T>
void RequireRange(std::span<T> v, uint64_t last, const char* what) {
  if (v.size() < last + 1) throw std::out_of_range(what);
}

// The index arithmetic of the bit reversal stays inside the vector only for powers of two.
void RequirePowerOfTwo(uint64_t n, const char* what) {
  if (n == 0 || (n & (n - 1)) != 0) throw std::invalid_argument(what);
}

// Advances the twiddle factor w = (wr, wi) by one angle step given as wpr = −2 sin²(θ/2), wpi = sin θ.
inline void AdvanceTwiddle(double& wr, double& wi, double wpr, double wpi) {
  const double t = wr;
  wr = wr * wpr - wi * wpi + wr;
  wi = wi * wpr + t * wpi + wi;
}

}  // namespace

void ComplexFft(std::span<double> data, uint32_t nn, int isign) {
  const uint64_t n = 2ull * nn;
  RequirePowerOfTwo(nn, "ComplexFft: length not a power of two");
  RequireRange(data, n, "ComplexFft: data shorter than 2nn");

  // Bit-reversal reordering of the complex pairs.
  uint64_t j = 1;
  for (uint64_t i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    uint64_t m = n / 2;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }

  // Butterfly stages of growing length mmax (counted in doubles).
  uint64_t mmax = 2;
  while (n > mmax) {
    const uint64_t istep = 2 * mmax;
    const double theta = isign * kTwoPi / static_cast<double>(mmax);
    const double t = std::sin(0.5 * theta);
    const double wpr = -2.0 * t * t;
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (uint64_t m = 1; m < mmax; m += 2) {
      for (uint64_t i = m; i <= n; i += istep) {
        const uint64_t k = i + mmax;
        const double tempr = wr * data[k] - wi * data[k + 1];
        const double tempi = wr * data[k + 1] + wi * data[k];
        data[k] = data[i] - tempr;
        data[k + 1] = data[i + 1] - tempi;
        data[i] += tempr;
        data[i + 1] += tempi;
      }
      AdvanceTwiddle(wr, wi, wpr, wpi);
    }
    mmax = istep;
  }
}

void RealFft(std::span<double> data, uint32_t n, int isign) {
  RequirePowerOfTwo(n / 2, "RealFft: length not a power of two of at least 2");
  RequireRange(data, n, "RealFft: data shorter than n");
  double theta = kPi / static_cast<double>(n / 2);
  const double c1 = 0.5;
  double c2;
  if (isign == 1) {
    c2 = -0.5;
    ComplexFft(data, n / 2, 1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }
  const double t = std::sin(0.5 * theta);
  const double wpr = -2.0 * t * t;
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr;
  double wi = wpi;
  // Harmonics k and n/2 − k are untangled together from the half-length transform.
  for (uint64_t i = 2; i <= n / 4; ++i) {
    const uint64_t i1 = 2 * i - 1;
    const uint64_t i2 = i1 + 1;
    const uint64_t i3 = n + 3 - i2;
    const uint64_t i4 = i3 + 1;
    const double h1r = c1 * (data[i1] + data[i3]);
    const double h1i = c1 * (data[i2] - data[i4]);
    const double h2r = -c2 * (data[i2] + data[i4]);
    const double h2i = c2 * (data[i1] - data[i3]);
    data[i1] = h1r + wr * h2r - wi * h2i;
    data[i2] = h1i + wr * h2i + wi * h2r;
    data[i3] = h1r - wr * h2r + wi * h2i;
    data[i4] = -h1i + wr * h2i + wi * h2r;
    AdvanceTwiddle(wr, wi, wpr, wpi);
  }
  const double h1r = data[1];
  if (isign == 1) {
    data[1] = h1r + data[2];
    data[2] = h1r - data[2];
  } else {
    data[1] = c1 * (h1r + data[2]);
    data[2] = c1 * (h1r - data[2]);
    ComplexFft(data, n / 2, -1);
  }
}

void TwoRealFft(std::span<const double> data1, std::span<const double> data2, std::span<double> fft1,
                std::span<double> fft2, uint32_t n) {
  RequireRange(data1, n, "TwoRealFft: data1 shorter than n");
  RequireRange(data2, n, "TwoRealFft: data2 shorter than n");
  RequireRange(fft1, 2ull * n, "TwoRealFft: fft1 shorter than 2n");
  RequireRange(fft2, 2ull * n, "TwoRealFft: fft2 shorter than 2n");
  for (uint64_t j = 1; j <= n; ++j) {
    fft1[2 * j - 1] = data1[j];
    fft1[2 * j] = data2[j];
  }
  ComplexFft(fft1, n, 1);
  // The spectrum of a real sequence is conjugate-symmetric; the even and odd parts of each harmonic pair
  // separate the two sequences.
  fft2[1] = fft1[2];
  fft1[2] = fft2[2] = 0.0;
  const uint64_t nn2 = 2ull * n + 2;
  const uint64_t nn3 = nn2 + 1;
  for (uint64_t j = 3; j <= n + 1ull; j += 2) {
    const double rep = 0.5 * (fft1[j] + fft1[nn2 - j]);
    const double rem = 0.5 * (fft1[j] - fft1[nn2 - j]);
    const double aip = 0.5 * (fft1[j + 1] + fft1[nn3 - j]);
    const double aim = 0.5 * (fft1[j + 1] - fft1[nn3 - j]);
    fft1[j] = rep;
    fft1[j + 1] = aim;
    fft1[nn2 - j] = rep;
    fft1[nn3 - j] = -aim;
    fft2[j] = aip;
    fft2[j + 1] = -rem;
    fft2[nn2 - j] = aip;
    fft2[nn3 - j] = rem;
  }
}

void convlv(std::span<const double> data, uint32_t n, std::span<const double> response, int isign,
            std::span<double> ans) {
  RequireRange(ans, 2ull * n, "convlv: ans shorter than 2n");
  std::vector<double> fft(2ull * n + 1, 0.0);
  TwoRealFft(data, response, fft, ans, n);
  const double no2 = static_cast<double>(n / 2);
  for (uint64_t i = 2; i <= n + 2ull; i += 2) {
    const double fr = fft[i - 1];
    const double fi = fft[i];
    const double gr = ans[i - 1];
    const double gi = ans[i];
    if (isign == 1) {
      ans[i - 1] = (fr * gr - fi * gi) / no2;
      ans[i] = (fi * gr + fr * gi) / no2;
    } else if (isign == -1) {
      // The magnitude is taken from the components rounded to single precision, so a harmonic that only
      // rounding noise keeps away from zero counts as vanished.
      const double sr = static_cast<float>(gr);
      const double si = static_cast<float>(gi);
      const double mag2 = sr * sr + si * si;
      if (mag2 == 0.0) {
        ans[i - 1] = 0.0;
        ans[i] = 0.0;
      } else {
        ans[i - 1] = (fr * gr + fi * gi) / mag2 / no2;
        ans[i] = (fi * gr - fr * gi) / mag2 / no2;
      }
    } else {
      nr::NumericalError("No meaning for isign in convlv");  // shows nothing; the pair stays as it is
    }
  }
  ans[2] = ans[n + 1];
  RealFft(ans, n, -1);
}

TCutDeconvolution DeconvolveWithCutoff(std::span<const double> data, uint32_t n, std::span<const double> response,
                                       double epsilon) {
  std::vector<double> f(2ull * n + 1, 0.0), g(2ull * n + 1, 0.0);
  TwoRealFft(data, response, f, g, n);
  const auto harmonic = [](const std::vector<double>& v, uint64_t k) {
    return std::complex(v[2 * k + 1], v[2 * k + 2]);
  };
  TCutDeconvolution d;
  d.Quotient.assign(n / 2 + 1ull, 0.0);
  d.Cutoff = n / 2 + 1;
  const double f0 = std::abs(harmonic(f, 0)), g0 = std::abs(harmonic(g, 0));
  d.DataNyquist = std::abs(harmonic(f, n / 2)) / f0;
  d.ResponseNyquist = std::abs(harmonic(g, n / 2)) / g0;
  double smallest = 0;
  for (uint32_t k = 0; k <= n / 2; ++k) {
    const auto fk = harmonic(f, k), gk = harmonic(g, k);
    const bool faded = !(std::abs(gk) >= epsilon * g0) || !(std::abs(fk) >= epsilon * f0);
    const std::complex<double> q = faded ? 0.0 : fk / gk;
    if (k == 0) {
      if (faded) {
        d.Cutoff = 0;
        break;
      }
      smallest = std::abs(q);
    } else if (faded || std::abs(q) > smallest + epsilon * std::abs(d.Quotient[0])) {
      d.Cutoff = k;
      break;
    }
    smallest = std::min(smallest, std::abs(q));
    d.Quotient[k] = q;
  }
  // Back to the profile: the packed spectrum of the quotient, divided by n/2 as convlv does.
  d.Profile.assign(2ull * n + 1, 0.0);
  const double no2 = static_cast<double>(n / 2);
  for (uint32_t k = 1; k < n / 2; ++k) {
    d.Profile[2ull * k + 1] = d.Quotient[k].real() / no2;
    d.Profile[2ull * k + 2] = d.Quotient[k].imag() / no2;
  }
  d.Profile[1] = d.Quotient[0].real() / no2;
  d.Profile[2] = d.Quotient[n / 2].real() / no2;
  RealFft(d.Profile, n, -1);
  d.Profile.resize(n + 1ull);
  return d;
}

}  // namespace oreval
