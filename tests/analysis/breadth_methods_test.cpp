// The breadth methods: the Voigt function's breadths against closed forms, and Scherrer, single-line Voigt and
// Williamson–Hall on synthesised Voigt profiles with known Lorentzian size and Gaussian strain at several orders,
// both from exact profile shapes and through the fit of a synthesised scan.
#include "analysis/breadth_methods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis/report.h"
#include "fit/fit_driver.h"
#include "fit/param_layout.h"
#include "fit/peak_results.h"

namespace oreval {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180;
constexpr double kLambda = 1.540562;
constexpr double kD1 = 3.2563709882833276;  // NaCl 111
constexpr double kSize = 250;               // Å, Lorentzian: βC = 1/⟨L⟩vol
constexpr double kStrain = 0.0015;          // apparent e, Gaussian: βG = 2 e s₀

TEST(VoigtBreadths, AgreeWithClosedForms) {
  // β = βG·exp(−k²)/erfc(k), k = βC/(√π βG); FWHM within 0.02 % of Olivero & Longbothum's approximation.
  const TVoigtBreadths cases[] = {{1, 0}, {0, 1}, {0.2, 1}, {1, 1}, {1, 0.2}, {0.05, 1}, {1, 0.05}};
  for (const TVoigtBreadths& v : cases) {
    double breadth = v.Cauchy > 0 ? v.Cauchy : v.Gauss;
    if (v.Cauchy > 0 && v.Gauss > 0) {
      const double k = v.Cauchy / (std::sqrt(kPi) * v.Gauss);
      breadth = v.Gauss * std::exp(-k * k) / std::erfc(k);
    }
    EXPECT_NEAR(VoigtIntegralBreadth(v), breadth, 2e-4 * breadth) << v.Cauchy << " " << v.Gauss;
    const double fl = 2 / kPi * v.Cauchy, fg = 2 * std::sqrt(std::log(2.0) / kPi) * v.Gauss;
    const double fwhm = 0.5346 * fl + std::sqrt(0.2166 * fl * fl + fg * fg);
    EXPECT_NEAR(VoigtFwhm(v), fwhm, 3e-4 * fwhm) << v.Cauchy << " " << v.Gauss;
    const auto back = VoigtFromFwhmAndBreadth(VoigtFwhm(v), VoigtIntegralBreadth(v));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->Cauchy, v.Cauchy, 1e-3) << v.Cauchy << " " << v.Gauss;
    EXPECT_NEAR(back->Gauss, v.Gauss, 1e-3) << v.Cauchy << " " << v.Gauss;
  }
  // Far outside the Voigt range: no separation.
  EXPECT_FALSE(VoigtFromFwhmAndBreadth(0.5, 1));
  EXPECT_FALSE(VoigtFromFwhmAndBreadth(1, 1));
  EXPECT_FALSE(VoigtFromFwhmAndBreadth(0, 1));
}

double OrderAngle(int n) { return 2 / kRad * std::asin(n * kLambda / (2 * kD1)); }
double ToS(double twoTheta) { return kRad * std::cos(twoTheta * kRad / 2) / kLambda; }

// The symmetric Pearson VII with the FWHM and integral breadth of v (°2θ), as a fit of a Voigt profile gives it.
std::array<double, 7> PearsonLike(double position, TVoigtBreadths v) {
  const double fwhm = VoigtFwhm(v), breadth = VoigtIntegralBreadth(v);
  const auto ratio = [](double m) {
    const double k = std::pow(2.0, 1 / m) - 1;  // half width 1
    return 2 / (2 * HalfBreadth(k, m));
  };
  double lo = 0.6, hi = 2000;  // the ratio rises with m
  for (int i = 0; i < 100; ++i) {
    const double mid = std::sqrt(lo * hi);
    (ratio(mid) < fwhm / breadth ? lo : hi) = mid;
  }
  const double m = std::sqrt(lo * hi), k = (std::pow(2.0, 1 / m) - 1) / (fwhm * fwhm / 4);
  return {0, 1000, position, k, m, k, m};
}

// The instrument: a Voigt of fixed breadths in 2θ, the same at every order.
constexpr TVoigtBreadths kInstrument{0.03, 0.05};

TStandardLine InstrumentLine(double angle) {
  const auto p = PearsonLike(angle, kInstrument);
  const double hw = std::sqrt((std::pow(2.0, 1 / p[4]) - 1) / p[3]);
  return {angle, hw, hw, p[4], p[4]};
}

// Order n of the sample: Cauchy 1/D and Gauss 2 e s₀ in s, convolved with the instrument (breadths add as Voigt
// components do).
TVoigtBreadths Observed(int n, double strain) {
  const double angle = OrderAngle(n), s0 = n / kD1;
  return {1 / kSize / ToS(angle) + kInstrument.Cauchy, std::hypot(2 * strain * s0 / ToS(angle), kInstrument.Gauss)};
}

std::vector<TReflection> Orders(double strain) {
  std::vector<TReflection> reflections;
  for (int n = 1; n <= 3; ++n) {
    TReflection r;
    r.Name = std::to_string(n) + std::to_string(n) + std::to_string(n);
    r.Params = PearsonLike(OrderAngle(n), Observed(n, strain));
    r.Instrument = InstrumentLine(OrderAngle(n));
    r.Lambda = kLambda;
    r.Hkl = std::array<int, 3>{n, n, n};
    reflections.push_back(r);
  }
  return reflections;
}

const TMethodValue& Method(const std::vector<TMethodValue>& rows, const std::string& name) {
  for (const TMethodValue& v : rows)
    if (v.Method == name) return v;
  throw std::runtime_error("no row " + name);
}

TEST(BreadthMethods, VoigtAndWilliamsonHallRecoverLorentzianSizeAndGaussianStrain) {
  const auto reflections = Orders(kStrain);
  for (const TReflection& r : reflections) {
    const auto rows = SingleReflectionMethods(r, 1);
    const TMethodValue& voigt = Method(rows, "Voigt single-line");
    ASSERT_TRUE(voigt.Size.Value && voigt.Strain.Value) << r.Name;
    EXPECT_NEAR(*voigt.Size.Value, kSize, 0.03 * kSize) << r.Name;
    EXPECT_NEAR(*voigt.Strain.Value, kStrain, 0.03 * kStrain) << r.Name;
    EXPECT_EQ(voigt.SizeKind, "volume-weighted");
  }
  const TWilliamsonHall wh = WilliamsonHall(reflections);
  const TMethodValue& voigt = Method(wh.Values, "Williamson-Hall, Voigt");
  ASSERT_TRUE(voigt.Size.Value && voigt.Strain.Value);
  EXPECT_NEAR(*voigt.Size.Value, kSize, 0.03 * kSize);
  EXPECT_NEAR(*voigt.Strain.Value, kStrain, 0.03 * kStrain);
  EXPECT_EQ(wh.Cauchy.X.size(), 3u);
  EXPECT_EQ(wh.Cauchy.Residuals.size(), 3u);
}

TEST(BreadthMethods, ScherrerWithKOneOnTheIntegralBreadthIsTheVolumeWeightedSizeOfALorentzianSize) {
  for (const TReflection& r : Orders(0)) {
    const auto rows = SingleReflectionMethods(r, 1);
    const TMethodValue& scherrer = Method(rows, "Scherrer (integral breadth, K = 1)");
    ASSERT_TRUE(scherrer.Size.Value) << r.Name;
    EXPECT_NEAR(*scherrer.Size.Value, kSize, 0.01 * kSize) << r.Name;
    // A Cauchy profile's FWHM is 2/π of its integral breadth: the FWHM form gives a size π/2 times larger.
    EXPECT_NEAR(*Method(rows, "Scherrer (FWHM, K = 1)").Size.Value, kSize * kPi / 2, 0.01 * kSize * kPi / 2);
    EXPECT_NEAR(*Method(rows, "Voigt single-line").Strain.Value, 0, 1e-5) << r.Name;
  }
  // K scales the Scherrer sizes only.
  const auto rows = SingleReflectionMethods(Orders(0)[0], 0.9);
  EXPECT_NEAR(*Method(rows, "Scherrer (integral breadth, K = 0.9)").Size.Value, 0.9 * kSize, 0.01 * kSize);
}

TEST(BreadthMethods, NoSizeBroadeningAndTooFewReflectionsAreNotAvailableWithTheReason) {
  TReflection r = Orders(kStrain)[0];
  r.Params = PearsonLike(OrderAngle(1), kInstrument);  // the instrument alone
  const auto rows = SingleReflectionMethods(r, 1);
  const TMethodValue& voigt = Method(rows, "Voigt single-line");
  EXPECT_FALSE(voigt.Size.Value);
  EXPECT_EQ(voigt.Size.Reason,
            "not available: the corrected Cauchy breadth is not above zero (no size broadening beyond the "
            "instrument's)");
  const TWilliamsonHall one = WilliamsonHall({Orders(kStrain)[0]});
  EXPECT_EQ(Method(one.Values, "Williamson-Hall, Voigt").Size.Reason,
            "not available: Williamson-Hall needs two or more reflections at different angles");
  TReflection broken = Orders(kStrain)[0];
  broken.Params[4] = 0.4;  // an exponent at or below ½: no finite breadth
  EXPECT_EQ(Method(SingleReflectionMethods(broken, 1), "Scherrer (FWHM, K = 1)").Size.Reason,
            "not available: the fitted profile has no finite breadth (a width or an exponent at or below ½)");
}

TEST(BreadthMethods, ModifiedWilliamsonHallPerDirection) {
  auto reflections = Orders(kStrain);
  std::vector<TReflection> mixed = reflections;
  for (TReflection r : reflections) {
    r.Hkl = std::array<int, 3>{2 * (*r.Hkl)[0] / (*r.Hkl)[0], 0, 0};
    r.Name = "h00 " + r.Name;
    mixed.push_back(r);
  }
  mixed[3].Hkl = std::array<int, 3>{2, 0, 0};
  mixed[4].Hkl = std::array<int, 3>{4, 0, 0};
  mixed[5].Hkl = std::array<int, 3>{6, 0, 0};
  const auto analyses = WilliamsonHallAnalyses(mixed);
  ASSERT_EQ(analyses.size(), 3u);
  EXPECT_EQ(analyses[0].Direction, "");
  EXPECT_EQ(analyses[1].Direction, "[100]");
  EXPECT_EQ(analyses[2].Direction, "[111]");
  EXPECT_NEAR(*Method(analyses[2].Values, "Williamson-Hall, Voigt").Size.Value, kSize, 0.03 * kSize);
  EXPECT_EQ(analyses[2].Values[0].Reflection, "[111]");
  EXPECT_EQ(DirectionOf({-2, 2, 0}), "[-110]");
}

// A scan of true Voigt profiles at three orders, each the sample (Lorentzian size, Gaussian strain) convolved
// with the instrument, fitted as the program fits: the fitted split Pearson VII profiles carry the breadths.
struct TNullReporter : TFitReporter {
  void Caption(const std::string&, bool) override {}
  void State(const TFitProgress&) override {}
};

double VoigtAt(double x, TVoigtBreadths v) {
  // Height-1 components convolved numerically: G(t) = exp(−π t²/βG²), C(x) = 1/(1 + (π x/βC)²).
  double sum = 0;
  const int steps = 4000;
  const double range = 4 * v.Gauss, h = 2 * range / steps;
  for (int i = 0; i < steps; ++i) {
    const double t = -range + (i + 0.5) * h;
    const double u = kPi * (x - t) / v.Cauchy;
    sum += std::exp(-kPi * t * t / (v.Gauss * v.Gauss)) / (1 + u * u);
  }
  return sum * h;
}

TEST(BreadthMethods, ThroughTheFitOfVoigtProfilesSizeAndStrainCarryTheirUncertainties) {
  std::vector<TReflection> reflections;
  for (int n = 1; n <= 3; ++n) {
    Workspace ws;
    const double centre = OrderAngle(n);
    const TVoigtBreadths v = Observed(n, kStrain);
    const double width = 4 * (v.Cauchy + v.Gauss), step = 0.004;
    const int count = static_cast<int>(2 * width / step);
    const double top = VoigtAt(0, v);
    for (int i = 0; i < count; ++i) {
      const double x = centre - width + step * i;
      ws.Scan.Angles[static_cast<std::size_t>(i)] = static_cast<float>(x);
      ws.Scan.Intensities[static_cast<std::size_t>(i)] = static_cast<float>(10000 * VoigtAt(x - centre, v) / top);
    }
    ws.Scan.Count = count;
    ws.Scan.FirstAngle = ws.Scan.Angles[0];
    ws.Scan.LastAngle = ws.Scan.Angles[static_cast<std::size_t>(count - 1)];
    ws.Scan.Step = static_cast<float>(step);
    ws.Scan.LambdaMean = static_cast<float>(kLambda);
    ws.State.NoData = false;
    ws.Fit.FitLow = ws.Scan.FirstAngle;
    ws.Fit.FitHigh = ws.Scan.LastAngle;
    ws.Fit.NoRange = false;
    ws.Fit.PeakCount = 1;
    TPeak& p = ws.Fit.Peaks[0];
    p.Position = static_cast<float>(centre);
    p.Intensity = 9000;
    p.WhmLeft = p.WhmRight = static_cast<float>(VoigtFwhm(v) / 2);
    p.ExpoLeft = p.ExpoRight = 2;
    ws.Fit.Background = {0, 0, 0, 0};
    ws.Fit.BackgroundRefine = {false, false, false, false};  // none in the data: it would take the Cauchy tails
    ws.Settings.MaxTotalIterations = 200;
    TNullReporter reporter;
    ASSERT_EQ(FitHeadless(ws, reporter), TFitStatus::Completed) << n;
    TReflection r = ReflectionOf(ws, 0, InstrumentLine(centre), std::to_string(n));
    r.Lambda = kLambda;  // the float the scan keeps differs in the 7th digit
    reflections.push_back(r);
    const auto rows = SingleReflectionMethods(r, 1);
    const TMethodValue& voigt = Method(rows, "Voigt single-line");
    ASSERT_TRUE(voigt.Size.Value && voigt.Strain.Value) << n;
    // A split Pearson VII does not take a Voigt's shape exactly: its FWHM/β leans to the Cauchy side, so the
    // Gauss part, and with it the strain, comes out low (by a quarter to a third here; the manual says so).
    EXPECT_NEAR(*voigt.Size.Value, kSize, 0.10 * kSize) << "order " << n;
    EXPECT_NEAR(*voigt.Strain.Value, kStrain, 0.40 * kStrain) << "order " << n;
    // The fit left its covariance: every number carries a σ.
    EXPECT_TRUE(std::isfinite(voigt.Size.Sigma) && voigt.Size.Sigma > 0) << n;
  }
  const TWilliamsonHall analysis = WilliamsonHall(reflections);
  const TMethodValue& wh = Method(analysis.Values, "Williamson-Hall, Voigt");
  ASSERT_TRUE(wh.Size.Value && wh.Strain.Value);
  EXPECT_NEAR(*wh.Size.Value, kSize, 0.10 * kSize);
  EXPECT_NEAR(*wh.Strain.Value, kStrain, 0.40 * kStrain);
  EXPECT_TRUE(std::isfinite(wh.Size.Sigma));
}

}  // namespace
}  // namespace oreval
