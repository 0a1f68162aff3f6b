// Breadth methods of size and strain: the Voigt function's breadths, Scherrer, single-line Voigt and
// Williamson–Hall, with first-order propagation of the fit's covariance.
//
// References: Langford (1978) and de Keijser, Langford, Mittemeijer & Vogels (1982) for the single-line Voigt
// analysis; Williamson & Hall (1953); Scherrer (1918); Stokes & Wilson (1944) for the apparent strain.
#include "analysis/breadth_methods.h"

#include <algorithm>
#include <functional>
#include <map>
#include <numbers>
#include <numeric>

#include "analysis/least_squares.h"
#include "core/numtext.h"
#include "fit/peak_results.h"

namespace oreval {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180;
constexpr double kCauchyRatio = 2 / kPi;  // FWHM/β of a Cauchy function
const double kGaussRatio = 2 * std::sqrt(std::log(2.0) / kPi);

// The Voigt function of height-1 components G(x) = exp(−π x²/βG²) and C(x) = 1/(1 + (π x/βC)²) at x: the
// convolution integral by the midpoint rule over the narrower component's variable, where the integrand is smooth.
double VoigtValue(double x, double bc, double bg) {
  constexpr int kSteps = 600;
  double sum = 0;
  if (bc <= bg) {
    // Over the Cauchy component with t = (βC/π) tan φ, whose C(t) dt is (βC/π) dφ.
    const double c = bc / kPi;
    for (int i = 0; i < kSteps; ++i) {
      const double phi = -kPi / 2 + (i + 0.5) * kPi / kSteps;
      const double u = (x - c * std::tan(phi)) / bg;
      sum += std::exp(-kPi * u * u);
    }
    return sum * c * kPi / kSteps;
  }
  const double range = 4 * bg;  // exp(−16π): nothing of the Gauss component lies beyond
  const double h = 2 * range / kSteps;
  for (int i = 0; i < kSteps; ++i) {
    const double t = -range + (i + 0.5) * h;
    const double g = std::exp(-kPi * t * t / (bg * bg));
    const double u = kPi * (x - t) / bc;
    sum += g / (1 + u * u);
  }
  return sum * h;
}

// FWHM/β and β of the Voigt with βC = q, βG = 1 − q.
struct TVoigtShape {
  double Ratio, Breadth;
};
TVoigtShape ShapeOf(double q) {
  if (q <= 0) return {kGaussRatio, 1};
  if (q >= 1) return {kCauchyRatio, 1};
  const double bc = q, bg = 1 - q;
  const double top = VoigtValue(0, bc, bg);
  double lo = 0, hi = bc + bg;  // the half width lies below the sum of the breadths
  for (int i = 0; i < 50; ++i) {
    const double mid = (lo + hi) / 2;
    (VoigtValue(mid, bc, bg) > top / 2 ? lo : hi) = mid;
  }
  const double breadth = bc * bg / top;  // area βC·βG over the height
  return {(lo + hi) / breadth, breadth};
}

// The shapes on a fine grid of q, computed once; interpolated linearly (the ratio is smooth and monotonic in q).
constexpr int kShapeSteps = 400;
const std::vector<TVoigtShape>& ShapeTable() {
  static const std::vector<TVoigtShape> table = [] {
    std::vector<TVoigtShape> t(kShapeSteps + 1);
    for (int i = 0; i <= kShapeSteps; ++i)
      t[static_cast<std::size_t>(i)] = ShapeOf(static_cast<double>(i) / kShapeSteps);
    return t;
  }();
  return table;
}
TVoigtShape ShapeAt(double q) {
  const auto& t = ShapeTable();
  const double x = std::clamp(q, 0.0, 1.0) * kShapeSteps;
  const auto i = std::min(static_cast<std::size_t>(x), static_cast<std::size_t>(kShapeSteps - 1));
  const double f = x - static_cast<double>(i);
  return {t[i].Ratio + f * (t[i + 1].Ratio - t[i].Ratio), t[i].Breadth + f * (t[i + 1].Breadth - t[i].Breadth)};
}

// Pearson VII side 1/(1 + k x²)^m with half width hw: k = (2^(1/m) − 1)/hw².
double SideK(double hw, double m) { return (std::pow(2.0, 1 / m) - 1) / (hw * hw); }

// σ of each output of f at p through the 6 × 6 covariance c, by central differences.
std::vector<double> Propagate(const std::function<std::vector<double>(const std::array<double, 7>&)>& f,
                              const std::array<double, 7>& p, const std::vector<double>& c, std::size_t outputs) {
  std::vector<double> sigma(outputs, NAN);
  if (c.size() != 36) return sigma;
  std::vector<std::vector<double>> gradient(outputs, std::vector<double>(7, 0.0));
  for (std::size_t e = 1; e <= 6; ++e) {
    if (!(c[(e - 1) * 6 + (e - 1)] > 0)) continue;  // held: no contribution
    const double h = 1e-5 * std::max(std::fabs(p[e]), 1e-12);
    auto up = p, down = p;
    up[e] += h;
    down[e] -= h;
    const auto fu = f(up), fd = f(down);
    for (std::size_t k = 0; k < outputs; ++k) gradient[k][e] = (fu[k] - fd[k]) / (2 * h);
  }
  for (std::size_t k = 0; k < outputs; ++k) {
    double v = 0;
    for (std::size_t r = 1; r <= 6; ++r)
      for (std::size_t col = 1; col <= 6; ++col) v += gradient[k][r] * gradient[k][col] * c[(r - 1) * 6 + (col - 1)];
    sigma[k] = v >= 0 && std::isfinite(v) ? std::sqrt(v) : NAN;
  }
  return sigma;
}

TMeasured Measured(double value, double sigma, const char* reason) {
  TMeasured m;
  if (std::isfinite(value) && value > 0) {
    m.Value = value;
    m.Sigma = sigma;
  } else {
    m.Reason = reason;
  }
  return m;
}

TMethodValue MethodRow(std::string method, std::string reflection, std::string strainKind) {
  TMethodValue v;
  v.Method = std::move(method);
  v.Reflection = std::move(reflection);
  v.SizeKind = "volume-weighted";
  v.StrainKind = std::move(strainKind);
  return v;
}

constexpr const char* kNoBroadening = "not available: the profile is no broader than the instrument's";
constexpr const char* kNoSizeBroadening =
    "not available: the corrected Cauchy breadth is not above zero (no size broadening beyond the instrument's)";

}  // namespace

double VoigtIntegralBreadth(TVoigtBreadths v) {
  const double sum = v.Cauchy + v.Gauss;
  return sum > 0 ? ShapeAt(v.Cauchy / sum).Breadth * sum : 0;
}

double VoigtFwhm(TVoigtBreadths v) {
  const double sum = v.Cauchy + v.Gauss;
  if (!(sum > 0)) return 0;
  const TVoigtShape s = ShapeAt(v.Cauchy / sum);
  return s.Ratio * s.Breadth * sum;
}

std::optional<TVoigtBreadths> VoigtFromFwhmAndBreadth(double fwhm, double breadth) {
  if (!(fwhm > 0) || !(breadth > 0)) return std::nullopt;
  double ratio = fwhm / breadth;
  if (ratio < kCauchyRatio * (1 - kVoigtRatioSlack) || ratio > kGaussRatio * (1 + kVoigtRatioSlack))
    return std::nullopt;
  ratio = std::clamp(ratio, kCauchyRatio, kGaussRatio);
  // The ratio falls with q: bisection on the table.
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (ShapeAt(mid).Ratio > ratio ? lo : hi) = mid;
  }
  const double q = (lo + hi) / 2;
  const double scale = breadth / ShapeAt(q).Breadth;
  return TVoigtBreadths{q * scale, (1 - q) * scale};
}

TReflectionBreadths BreadthsOf(const TReflection& r) {
  TReflectionBreadths b;
  const auto& p = r.Params;
  const double kL = p[3], mL = p[4], kR = p[5], mR = p[6];
  const TStandardLine& st = r.Instrument;
  if (!(kL > 0 && kR > 0 && mL > 0.5 && mR > 0.5)) {
    b.Error = "the fitted profile has no finite breadth (a width or an exponent at or below ½)";
    return b;
  }
  if (!(st.HalfWidthLeft > 0 && st.HalfWidthRight > 0 && st.ExponentLeft > 0.5 && st.ExponentRight > 0.5)) {
    b.Error = "the instrument's shape at this angle has no finite breadth";
    return b;
  }
  if (!(r.Lambda > 0) || !(p[2] > 0 && p[2] < 180)) {
    b.Error = "the wavelength or the peak's angle is out of range";
    return b;
  }
  b.Angle = p[2];
  const double theta = b.Angle * kRad / 2;
  b.S0 = 2 * std::sin(theta) / r.Lambda;
  b.ToS = kRad * std::cos(theta) / r.Lambda;
  b.Fwhm = std::sqrt((std::pow(2.0, 1 / mL) - 1) / kL) + std::sqrt((std::pow(2.0, 1 / mR) - 1) / kR);
  b.Breadth = HalfBreadth(kL, mL) + HalfBreadth(kR, mR);
  b.InstrumentFwhm = st.HalfWidthLeft + st.HalfWidthRight;
  b.InstrumentBreadth = HalfBreadth(SideK(st.HalfWidthLeft, st.ExponentLeft), st.ExponentLeft) +
                        HalfBreadth(SideK(st.HalfWidthRight, st.ExponentRight), st.ExponentRight);
  const auto sample = VoigtFromFwhmAndBreadth(b.Fwhm, b.Breadth);
  const auto instrument = VoigtFromFwhmAndBreadth(b.InstrumentFwhm, b.InstrumentBreadth);
  if (!sample || !instrument) {
    b.Error = CFormat("the %s profile's FWHM/β = %.3f lies outside the Voigt range (%.3f … %.3f)",
                      sample ? "instrument's" : "fitted",
                      sample ? b.InstrumentFwhm / b.InstrumentBreadth : b.Fwhm / b.Breadth, kCauchyRatio, kGaussRatio);
    return b;
  }
  b.Sample = *sample;
  b.Instrument = *instrument;
  b.Corrected.Cauchy = sample->Cauchy - instrument->Cauchy;
  const double squares = sample->Gauss * sample->Gauss - instrument->Gauss * instrument->Gauss;
  // A Gauss part below a thousandth of the observed breadth is the inversion's rounding, not broadening.
  const double floor = 1e-3 * (sample->Cauchy + sample->Gauss);
  b.Corrected.Gauss = squares > floor * floor ? std::sqrt(squares) : 0;
  const TVoigtBreadths physical{std::max(b.Corrected.Cauchy, 0.0), b.Corrected.Gauss};
  b.CorrectedBreadth = VoigtIntegralBreadth(physical);
  b.CorrectedFwhm = VoigtFwhm(physical);
  b.Ok = true;
  return b;
}

std::vector<TMethodValue> SingleReflectionMethods(const TReflection& r, double scherrerK) {
  // Outputs: Scherrer on β, Scherrer on FWHM, Voigt size, Voigt apparent strain.
  const auto evaluate = [&](const std::array<double, 7>& p) {
    TReflection moved = r;
    moved.Params = p;
    const TReflectionBreadths b = BreadthsOf(moved);
    if (!b.Ok) return std::vector<double>(4, NAN);
    const double cosTheta = std::cos(b.Angle * kRad / 2);
    return std::vector<double>{scherrerK * r.Lambda / (b.CorrectedBreadth * kRad * cosTheta),
                               scherrerK * r.Lambda / (b.CorrectedFwhm * kRad * cosTheta),
                               1 / (b.Corrected.Cauchy * b.ToS), b.Corrected.Gauss * b.ToS / (2 * b.S0)};
  };
  const TReflectionBreadths b = BreadthsOf(r);
  const std::string k = CFormat("K = %g", scherrerK);
  std::vector<TMethodValue> values{
      MethodRow("Scherrer (integral breadth, " + k + ")", r.Name, ""),
      MethodRow("Scherrer (FWHM, " + k + ")", r.Name, ""),
      MethodRow("Voigt single-line", r.Name, "apparent e = βG/(2 s0)"),
  };
  if (!b.Ok) {
    for (auto& v : values) {
      v.Size.Reason = "not available: " + b.Error;
      if (!v.StrainKind.empty()) v.Strain.Reason = v.Size.Reason;
    }
    return values;
  }
  const auto f = evaluate(r.Params);
  const auto sigma = Propagate(evaluate, r.Params, r.Covariance, 4);
  values[0].Size = Measured(f[0], sigma[0], kNoBroadening);
  values[1].Size = Measured(f[1], sigma[1], kNoBroadening);
  values[2].Size = Measured(f[2], sigma[2], kNoSizeBroadening);
  // Zero is a result (no Gauss broadening beyond the instrument's), but its σ would only say the clamp is flat.
  values[2].Strain.Value = f[3];
  values[2].Strain.Sigma = f[3] > 0 ? sigma[3] : NAN;
  return values;
}

namespace {

// Fits y = a + b x with the points' σ; the intercept and slope with their σ.
void FitLine(TWilliamsonHallLine& line) {
  std::vector<std::vector<double>> basis;
  for (double x : line.X) basis.push_back({1, x});
  const TLinearFit f = FitLinear(basis, line.Y, line.Sigma);
  if (!f.Ok) return;
  line.Ok = true;
  line.Intercept = f.Coefficients[0];
  line.Slope = f.Coefficients[1];
  line.InterceptSigma = f.Sigma(0);
  line.SlopeSigma = f.Sigma(1);
  line.Residuals = f.Residuals;
}

// 1/a and 1/√a with σ; e from b as b/2 and √b/2.
TMeasured Reciprocal(double a, double sa) {
  return Measured(1 / a, sa / (a * a), "not available: the intercept is not above zero");
}
TMeasured ReciprocalRoot(double a, double sa) {
  return Measured(a > 0 ? 1 / std::sqrt(a) : NAN, sa / (2 * a * std::sqrt(a)),
                  "not available: the intercept is not above zero");
}
TMeasured Half(double b, double sb) {
  TMeasured m;
  m.Value = b / 2;
  m.Sigma = sb / 2;
  return m;
}
TMeasured HalfRoot(double b, double sb) {
  TMeasured m;
  if (b >= 0) {
    m.Value = std::sqrt(b) / 2;
    m.Sigma = b > 0 ? sb / (4 * std::sqrt(b)) : NAN;
  } else {
    m.Reason = "not available: the slope is negative (the breadths fall with the order)";
  }
  return m;
}

}  // namespace

TWilliamsonHall WilliamsonHall(const std::vector<TReflection>& reflections, const std::string& direction) {
  TWilliamsonHall wh;
  wh.Direction = direction;
  wh.Lorentzian.Kind = "Lorentzian";
  wh.Gaussian.Kind = "Gaussian";
  wh.Cauchy.Kind = "Voigt (Cauchy part)";
  wh.Gauss.Kind = "Voigt (Gauss part)";
  const std::string scope = direction.empty() ? "all" : direction;
  // Per reflection, in s units: β − βi, β² − βi², βC*, βG*².
  for (const TReflection& r : reflections) {
    const auto evaluate = [&](const std::array<double, 7>& p) {
      TReflection moved = r;
      moved.Params = p;
      const TReflectionBreadths b = BreadthsOf(moved);
      if (!b.Ok) return std::vector<double>(4, NAN);
      const double beta = b.Breadth * b.ToS, betaI = b.InstrumentBreadth * b.ToS;
      return std::vector<double>{beta - betaI, beta * beta - betaI * betaI, b.Corrected.Cauchy * b.ToS,
                                 b.Corrected.Gauss * b.Corrected.Gauss * b.ToS * b.ToS};
    };
    const TReflectionBreadths b = BreadthsOf(r);
    if (!b.Ok) {
      wh.Notes.push_back(r.Name + " is left out of Williamson-Hall: " + b.Error + ".");
      continue;
    }
    const auto y = evaluate(r.Params);
    const auto sigma = Propagate(evaluate, r.Params, r.Covariance, 4);
    wh.Reflections.push_back(r.Name);
    TWilliamsonHallLine* lines[] = {&wh.Lorentzian, &wh.Gaussian, &wh.Cauchy, &wh.Gauss};
    const bool squared[] = {false, true, false, true};
    for (std::size_t k = 0; k < 4; ++k) {
      lines[k]->X.push_back(squared[k] ? b.S0 * b.S0 : b.S0);
      lines[k]->Y.push_back(y[k]);
      lines[k]->Sigma.push_back(sigma[k]);
    }
  }
  const std::string reason = "not available: Williamson-Hall needs two or more reflections at different angles";
  TMethodValue lorentz = MethodRow("Williamson-Hall, Lorentzian", scope, "apparent e");
  TMethodValue gauss = MethodRow("Williamson-Hall, Gaussian", scope, "apparent e");
  TMethodValue voigt = MethodRow("Williamson-Hall, Voigt", scope, "apparent e (Gauss part)");
  for (TWilliamsonHallLine* line : {&wh.Lorentzian, &wh.Gaussian, &wh.Cauchy, &wh.Gauss}) FitLine(*line);
  if (wh.Lorentzian.Ok) {
    lorentz.Size = Reciprocal(wh.Lorentzian.Intercept, wh.Lorentzian.InterceptSigma);
    lorentz.Strain = Half(wh.Lorentzian.Slope, wh.Lorentzian.SlopeSigma);
  }
  if (wh.Gaussian.Ok) {
    gauss.Size = ReciprocalRoot(wh.Gaussian.Intercept, wh.Gaussian.InterceptSigma);
    gauss.Strain = HalfRoot(wh.Gaussian.Slope, wh.Gaussian.SlopeSigma);
  }
  if (wh.Cauchy.Ok) voigt.Size = Reciprocal(wh.Cauchy.Intercept, wh.Cauchy.InterceptSigma);
  if (wh.Gauss.Ok) voigt.Strain = HalfRoot(wh.Gauss.Slope, wh.Gauss.SlopeSigma);
  for (TMethodValue* v : {&lorentz, &gauss, &voigt}) {
    if (!v->Size.Value && v->Size.Reason.empty()) v->Size.Reason = reason;
    if (!v->Strain.Value && v->Strain.Reason.empty()) v->Strain.Reason = reason;
  }
  wh.Values = {lorentz, gauss, voigt};
  return wh;
}

std::string DirectionOf(const std::array<int, 3>& hkl) {
  const int g = std::gcd(std::gcd(std::abs(hkl[0]), std::abs(hkl[1])), std::abs(hkl[2]));
  if (g == 0) return "[000]";
  std::string t = "[";
  for (int i : hkl) t += std::to_string(i / g);
  return t + "]";
}

std::vector<TWilliamsonHall> WilliamsonHallAnalyses(const std::vector<TReflection>& reflections) {
  std::vector<TWilliamsonHall> all{WilliamsonHall(reflections)};
  std::map<std::string, std::vector<TReflection>> byDirection;
  for (const TReflection& r : reflections)
    if (r.Hkl) byDirection[DirectionOf(*r.Hkl)].push_back(r);
  // The modified form per direction says something new only when the directions differ.
  if (byDirection.size() > 1)
    for (const auto& [direction, group] : byDirection)
      if (group.size() >= 2) all.push_back(WilliamsonHall(group, direction));
  return all;
}

}  // namespace oreval
