// The profile part of the single-line analysis on profiles made from known Fourier coefficients, size broadening
// on three instrument shapes, over the transform lengths and intervals offered. Every size must be right within
// its tolerance or be not available with a warning that says why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/single_line.h"
#include "core/numtext.h"

namespace oreval {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInstrumentHwhm = 4.3e-4;  // Å⁻¹ in s

using TCoefficients = std::function<double(double)>;  // A(L), A(0) = 1

struct TInstrument {
  const char* Name;
  TCoefficients A;
};

const TInstrument kInstruments[] = {
    {"Lorentzian", [](double l) { return std::exp(-2 * kPi * kInstrumentHwhm * l); }},
    {"PearsonVII15",
     [](double l) {
       // (1 + (x/a)²)^−3/2 transforms into ξ·K1(ξ), ξ = 2π·a·L.
       const double a = kInstrumentHwhm / std::sqrt(std::pow(2.0, 2.0 / 3) - 1);
       const double xi = 2 * kPi * a * l;
       return xi < 1e-12 ? 1.0 : xi * std::cyl_bessel_k(1.0, xi);
     }},
    {"Gaussian",
     [](double l) {
       const double sigma = kInstrumentHwhm / std::sqrt(2 * std::log(2.0));
       return std::exp(-2 * kPi * kPi * sigma * sigma * l * l);
     }},
};

// The profile whose coefficients are A, sampled at N points 1/(N·Δ) apart with its peak at index N/2 and its
// repetitions one grid width apart summed in (harmonics beyond N fold back onto the grid's own).
std::vector<double> Sampled(const TCoefficients& A, int n, double interval) {
  std::vector<double> folded(n, 0.0);
  folded[0] = 1;
  for (int k = 1; k < 400 * n; ++k) {
    const double a = A(k * interval);
    if (std::fabs(a) < 1e-18) break;
    folded[k % n] += a;
    folded[(n - k % n) % n] += a;
  }
  std::vector<double> profile(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) {
    double v = 0;
    for (int r = 0; r < n; ++r) v += folded[r] * std::cos(2 * kPi * r * (j - n / 2) / n);
    profile[j] = v;
  }
  return profile;
}

// Size broadening with its known mean column lengths.
struct TSize {
  const char* Name;
  double AreaSize, VolumeSize;  // ⟨L⟩area, ⟨L⟩vol, Å
  TCoefficients A;
};

// Lorentzian: A = exp(−L/La), an exponential column-length distribution (⟨L⟩vol = 2·La).
TSize Lorentzian(double la) {
  return {"Lorentzian", la, 2 * la, [la](double l) { return std::exp(-l / la); }};
}

// Area-weighted column lengths distributed as a gamma density of shape 3 and scale b: A = e^−x (6 + 4x + x²)/6 with
// x = L/b; ⟨L⟩area = 3b, ⟨L⟩vol = 4b. Its distribution vanishes toward L = 0, so its mean can be read.
TSize Gamma(double b) {
  return {"Gamma", 3 * b, 4 * b, [b](double l) {
            const double x = l / b;
            return std::exp(-x) * (6 + 4 * x + x * x) / 6;
          }};
}

struct TCase {
  int N;
  double Interval;
  int Instrument;
  TSize Size;
};

std::string Name(const TCase& c) {
  std::string name =
      CFormat("N%d_D%g_%s_%s%g", c.N, c.Interval, kInstruments[c.Instrument].Name, c.Size.Name, c.Size.AreaSize);
  for (char& ch : name)
    if (ch == '.') ch = 'p';
  return name;
}

class KnownSizes : public ::testing::TestWithParam<TCase> {};

TEST_P(KnownSizes, EverySizeIsRightOrNotAvailableWithAWarning) {
  const TCase c = GetParam();
  const TInstrument& instrument = kInstruments[c.Instrument];
  const auto sample = [&](double l) { return c.Size.A(l) * instrument.A(l); };
  const TProfileCorrection r = CorrectProfile(Sampled(sample, c.N, c.Interval), Sampled(instrument.A, c.N, c.Interval),
                                              c.N, c.Interval, MakeDerivativeFilter(2, 2));
  const double areaSize = c.Size.AreaSize, volumeSize = c.Size.VolumeSize;
  const double areaTolerance = std::max(0.05 * areaSize, 1.5 * c.Interval);
  std::string warnings;
  for (const auto& w : r.Notes) warnings += w + "\n";
  const auto check = [&](const char* what, const std::optional<double>& size, double truth, double tolerance) {
    if (std::getenv("OREVAL_PRINT_SIZES"))
      std::printf("%-40s %-20s %8.1f  truth %6.0f\n", Name(c).c_str(), what, size ? *size : -1.0, truth);
    if (size) {
      EXPECT_NEAR(*size, truth, tolerance) << what << "\n" << warnings;
    } else {
      EXPECT_NE(warnings.find(what), std::string::npos) << what << " is not available without a word\n" << warnings;
    }
  };
  check("slope", r.SlopeSize, areaSize, areaTolerance);
  // Only tails c/s² give the variance-range slope; other distributions must say so.
  check("variance", r.VarianceSize, areaSize, areaTolerance);
  check("distribution", r.DistributionSize, areaSize, areaTolerance);
  check("integral-breadth", r.IntegralBreadthSize, volumeSize, 0.03 * volumeSize);
}

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  const std::pair<int, double> grids[] = {{256, 2.5}, {256, 10}, {512, 5}, {512, 20}, {1024, 2.5}, {1024, 10}};
  for (const auto& [n, interval] : grids)
    for (int instrument = 0; instrument < 3; ++instrument)
      for (const TSize& size : {Lorentzian(50), Lorentzian(200), Lorentzian(600), Gamma(50)})
        cases.push_back({n, interval, instrument, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, KnownSizes, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& test) { return Name(test.param); });

}  // namespace
}  // namespace oreval
