// The single-line analysis.
#include "analysis/single_line.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "analysis/breadth_estimates.h"
#include "analysis/curve_tools.h"
#include "analysis/fourier.h"
#include "analysis/instrument_function.h"
#include "analysis/step_file.h"
#include "core/file_io.h"
#include "core/numtext.h"
#include "fit/fit_problem.h"
#include "fit/param_layout.h"

namespace oreval {
namespace {

constexpr double kRad = std::numbers::pi / 180;
constexpr const char* kNotAvailable = "not available";
// Harmonics of the sample or the standard below this fraction of harmonic 0 are not divided (the fitted shapes
// describe the measured ones no better); A(L) below kCoefficientFloor counts as died out.
constexpr double kDeconvolutionFloor = 1e-3;
constexpr double kCoefficientFloor = 0.02;
// A transform above this fraction of harmonic 0 at harmonic N/2 folds onto the lower harmonics.
constexpr double kFoldingLimit = 0.2;
// The distribution's mean needs a distribution that has fallen to this fraction of its maximum where its
// computation starts.
constexpr double kDistributionStartLimit = 0.1;
constexpr double kNegativeAreaLimit = 0.01;

// The reciprocal-space coordinate s = 2 sin θ / λ of the angle t (°2θ).
double Reciprocal(double t, double lambda) { return 2 * std::sin(t * kRad / 2) / lambda; }

// Split Pearson VII of height 1 at distance dx from its centre; the left pair serves dx ≤ 0.
double SplitPearson(double dx, double kL, double mL, double kR, double mR) {
  const double v = dx <= 0 ? 1 / std::pow(1 + kL * dx * dx, mL) : 1 / std::pow(1 + kR * dx * dx, mR);
  return v < -1000000.0 ? 0 : v;
}

// A number in its format, or "not available" in place of the number and its unit.
std::string Value(const char* format, const std::optional<double>& v, const char* unit = "") {
  return v ? CFormat(format, *v) + unit : kNotAvailable;
}

TSingleLineResult Refuse(std::string error) {
  TSingleLineResult r;
  r.Error = std::move(error);
  return r;
}

struct TPeakParams {
  double Height, Position, KL, ML, KR, MR;
};

// The peak number is 1-based, the parameter index 0-based. These values come from the fit's
// parameter vector, not from ws.Fit.Peaks.
TPeakParams PeakParams(const Workspace& ws, int peak) {
  auto at = [&](TPeakParam which) { return ws.Fit.Params[PeakParamIndex(peak - 1, which)]; };
  return {at(TPeakParam::Height),   at(TPeakParam::Position), at(TPeakParam::KLeft),
          at(TPeakParam::ExpoLeft), at(TPeakParam::KRight),   at(TPeakParam::ExpoRight)};
}

// Half width at half maximum of a Pearson VII side 1/(1 + k·x²)^m.
double HalfWidth(double k, double m) { return k > 0 && m > 0 ? std::sqrt((std::pow(2.0, 1 / m) - 1) / k) : 0; }

// Profiles on a grid in s that repeats every Period: a circular transform sees each point as the sum of the profile
// at that point and at all its repetitions, so that sum is what the grid holds. Without it the tails beyond the
// grid are lost (and the transform's harmonic 0 misses part of the area) and the folding of the wrap-around edge
// falls on the coefficients.
struct TPeriodicGrid {
  double S0, X0, Lambda, Period;

  static constexpr int kCopies = 8;  // repetitions summed on each side; the rest from the tails' power law

  // 2θ of s: exact where the arcsine exists, else continued with the slope at the main peak (far tails only).
  double Angle(double s) const {
    const double arg = s * Lambda / 2;
    if (arg > -1 && arg < 1) return 360 / std::numbers::pi * std::asin(arg);
    return X0 + (s - S0) * DegreesPerS();
  }
  double DegreesPerS() const { return 180 * Lambda / std::numbers::pi / std::cos(X0 * kRad / 2); }

  double Value(const std::vector<TPeakParams>& shapes, double s) const {
    double v = 0;
    for (int m = -kCopies; m <= kCopies; ++m) {
      const double t = Angle(s + m * Period);
      for (const TPeakParams& p : shapes) v += p.Height * SplitPearson(t - p.Position, p.KL, p.ML, p.KR, p.MR);
    }
    // Σ over the copies beyond kCopies ≈ (1/Period)·∫ of the tail I·(k·x²)^−m from the first one left out on.
    const double d = DegreesPerS();
    for (const TPeakParams& p : shapes) {
      const double sp = S0 + (p.Position - X0) / d;
      const double right = s + (kCopies + 0.5) * Period - sp, left = sp - (s - (kCopies + 0.5) * Period);
      for (const auto& [k, m, x] : {std::tuple{p.KR, p.MR, right}, std::tuple{p.KL, p.ML, left}})
        if (m > 0.5 && k > 0 && x > 0)
          v += p.Height * std::pow(k * d * d, -m) * std::pow(x, 1 - 2 * m) / (2 * m - 1) / Period;
    }
    return v;
  }
};

// n & (n − 1) clears the lowest set bit, so only a power of two leaves 0: 512 & 511 = 0, but 768 &
// 767 = 512 and is refused.
bool PowerOfTwoInRange(int n) { return n >= 256 && n <= 1024 && (n & (n - 1)) == 0; }

void MakeTexts(const Workspace& ws, TSingleLineResult& r) {
  TSingleLineTexts& t = r.Texts;
  t.Variance = "D from variance " + Value("%4.0f", r.VarianceSize, " Å") +
               CFormat("    Integration from %.3f to %.3f 2theta    a3 %f", r.FirstAngle, r.LastAngle, r.M);
  t.IntegralBreadth = "Fourier-Integralbreadth: " + Value("%.3f", r.IntegralBreadth) +
                      "       <D> from Integral Breadth: " + Value("%.0f", r.IntegralBreadthSize, " Å");
  t.LeftSide = "DEHLEZ et al., left side       <D>:  " + Value("%.0f", r.LeftSize, " Å") +
               "  Distortion: " + Value("%.5f", r.LeftDistortion) + "   ";
  t.RightSide = "DEHLEZ et al., right side    <D>:  " + Value("%.0f", r.RightSize, " Å") +
                "  Distortion: " + Value("%.5f", r.RightDistortion) + "   ";
  // The error text is the sign of an empty distribution; a mean the rules refuse reads "not available".
  t.Distribution = r.DistributionSize || r.Distribution.HasMean()
                       ? "Fourier Analysis,  <D> from distr.: " + Value("%.0f", r.DistributionSize, " Å")
                       : "Error.: .........";
  t.Slope = "Fourier Analysis,  <D> from slope: " + Value("%.0f", r.SlopeSize, " Å");
  if (r.SlopeSize)
    t.SlopeRule =
        r.Slope.TangentAt == 0
            ? CFormat("<D> from slope: tangent at L = 0 from harmonics %d-%d", r.Slope.First, r.Slope.First + 2)
            : CFormat("<D> from slope: decay length at L = %.0f Å, the steepest fall", r.Slope.TangentAt * r.M);
  t.Stem = ws.Scan.Stem;
  t.Standard = r.StandardLines.size() == 2
                   ? CFormat("the standard was interpolated between the peaks at  %.3f and %.3f",
                             r.StandardLines[0].Angle, r.StandardLines[1].Angle)
               : r.StandardLines.empty()
                   ? CFormat("the standard's shape came from the instrument model at  %.3f", r.Standard.Angle)
                   : CFormat("the peak used as standard was at  %.3f", r.Standard.Angle);
  t.Deconvolution = r.Cutoff <= r.N / 2
                        ? CFormat("Deconvolution to harmonic %d (L = %.0f Å), negative area %.1f %%", r.Cutoff - 1,
                                  (r.Cutoff - 1) * r.M, 100 * r.NegativeArea)
                        : CFormat("Deconvolution over all harmonics, negative area %.1f %%", 100 * r.NegativeArea);
}

// Only the name part of Stem, so the output files stay in their directory.
std::string FileStem(const std::string& stem) {
  const auto slash = stem.rfind('/');
  return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

}  // namespace

std::string StandardFileMissingText(const std::string& path) {
  return "Cannot find standard file '" + path + "'!\nResults will be meaningless...";
}

TProfileCorrection CorrectProfile(std::span<const double> S, std::span<const double> G, int n, double interval,
                                  const TDerivativeFilter& filter) {
  TProfileCorrection c;
  const double step = 1 / (n * interval);
  const double m = interval;
  // The standard wrapped so its maximum sits one place before index 1, and the Stokes correction, stopped where
  // the division would amplify noise.
  std::vector<double> R(n + 1, 0.0);
  for (int k = 1; k <= n / 2; ++k) {
    R[k] = G[n / 2 + k];
    R[n / 2 + k] = G[k];
  }
  const TCutDeconvolution cut = DeconvolveWithCutoff(S, static_cast<uint32_t>(n), R, kDeconvolutionFloor);
  c.Cutoff = static_cast<int>(cut.Cutoff);
  if (c.Cutoff == 0) return c;
  std::vector<double> P = cut.Profile;
  c.Deconvolved = P;

  // The coefficients: cosine parts of the quotient normalised by harmonic 0, the whole profile's area (the phase
  // (−1)^k puts the corrected profile's centre at index N/2 + 1). Harmonics 0 … N/2 − 1 fill the N/2 entries.
  const double q0 = cut.Quotient[0].real();
  std::vector<double> A(n + 1, 0.0);
  for (int k = 0; k < n / 2; ++k) A[k + 1] = std::fabs((k % 2 ? -1.0 : 1.0) * cut.Quotient[k].real() / q0);
  const int lastKept = std::min(c.Cutoff, n / 2) - 1;
  c.LastCoefficient = A[lastKept + 1];
  const std::vector<double> raw = A;

  // The corrected profile normalised (signs kept: negative lobes are reported, not hidden), its negative area
  // and its integral breadth in s.
  NormaliseToMaxUnlessZero(P, static_cast<uint32_t>(n));
  double positive = 0, negative = 0;
  for (int j = 1; j <= n; ++j) (P[j] > 0 ? positive : negative) += std::fabs(P[j]);
  c.NegativeArea = positive > 0 ? negative / positive : 0;
  c.Breadth = (positive - negative) * step;
  const bool tailKept = c.LastCoefficient <= kCoefficientFloor;
  if (c.Breadth > 0 && tailKept) c.IntegralBreadthSize = 1 / c.Breadth;
  if (!tailKept)
    c.Notes.push_back(
        c.Cutoff <= n / 2
            ? CFormat("The deconvolution stopped at harmonic %d (L = %.0f Å), where the standard's or the sample's "
                      "coefficients fall below %g of harmonic 0 or the quotient rises, while A(L) is still %.3f: the "
                      "integral-breadth size and the distribution would rest on noise and are not available. The "
                      "standard is too broad for this sample, or its shape does not match the sample's.",
                      c.Cutoff, c.Cutoff * m, kDeconvolutionFloor, c.LastCoefficient)
            : CFormat("A(L) has not died out by L = N·Δ/2 = %.0f Å (A = %.3f): the integral-breadth size and the "
                      "distribution are not available. Choose more points or a larger interval.",
                      n / 2 * m, c.LastCoefficient));
  if (c.NegativeArea > kNegativeAreaLimit)
    c.Notes.push_back(
        CFormat("The corrected profile has negative lobes of %.1f %% of its area.", 100 * c.NegativeArea));

  // Conditioned coefficients for the file and the distribution.
  ConditionCoefficients(A, n);
  c.Coefficients.assign(A.begin(), A.begin() + n / 2 + 1);
  c.Distribution = SizeDistribution(A, n, m, filter, lastKept);
  const double distributionEnd = raw[n / 4 + 1];
  const int firstComputed = filter.Points + 1;  // D[s] holds harmonic s − 1; below p + 1 it is not computed
  const double distributionStart = c.Distribution.D.size() > static_cast<std::size_t>(firstComputed)
                                       ? c.Distribution.D[static_cast<std::size_t>(firstComputed)]
                                       : 0.0;
  // Without the tail the warning above already says the distribution is not available.
  if (!tailKept) {
    c.DistributionSize = std::nullopt;
  } else if (distributionEnd > kCoefficientFloor) {
    c.Notes.push_back(
        CFormat("A(L) has not died out by L = N·Δ/4 = %.0f Å (A = %.3f), where the distribution "
                "ends: its mean size is not available. Choose more points or a larger interval.",
                n / 4 * m, distributionEnd));
  } else if (distributionStart > kDistributionStartLimit) {
    c.Notes.push_back(
        CFormat("The size distribution does not fall to zero toward L = 0 (%.2f of its maximum at "
                "L = %.0f Å, below which it is not computed): its mean size is not available.",
                distributionStart, (firstComputed - 1) * m));
  } else {
    c.DistributionSize = c.Distribution.DistributionSize();
  }
  c.Slope = InitialSlopeSize(raw, std::min(lastKept, n / 4), m);
  c.SlopeSize = c.Slope.Size;

  const int centre = static_cast<int>(std::max_element(P.begin() + 1, P.end()) - P.begin());
  const TVarianceEstimate variance = VarianceSize(P, n, centre, step);
  c.VarianceSize = variance.Size;
  c.Corrected = std::move(P);
  // Harmonics beyond N/2 fold back onto the grid's own when a transform has not died out there: every Fourier
  // number would carry the folding.
  const double folded = std::max(cut.DataNyquist, cut.ResponseNyquist);
  if (folded > kFoldingLimit) {
    c.SlopeSize = c.DistributionSize = c.VarianceSize = c.IntegralBreadthSize = std::nullopt;
    c.Notes.assign(
        {CFormat("The profiles are sampled too coarsely: the %s's transform still holds %.2f of "
                 "harmonic 0 at the last harmonic (L = N·Δ/2 = %.0f Å), so the harmonics fold onto "
                 "each other and the slope, variance, integral-breadth and distribution sizes are not "
                 "available. Choose more points or a larger interval.",
                 cut.ResponseNyquist >= cut.DataNyquist ? "standard" : "sample", folded, n / 2 * m)});
    return c;
  }
  if (!variance.Size)
    c.Notes.push_back(
        CFormat("D from variance is not available: the corrected profile's tails do not fall as 1/s² (their "
                "coefficient reads %.3g near and %.3g far from the peak), which the variance-range method needs.",
                variance.Inner, variance.Outer));
  return c;
}

TSingleLineResult ComputeSingleLineAnalysis(const Workspace& ws, std::string_view standardText) {
  const TLineAnalysisSettings& settings = ws.LineAnalysis;
  const int n = static_cast<int>(settings.DataPoints);
  const double interval = settings.Interval;
  const double lambda = ws.Scan.LambdaMean;
  if (!PowerOfTwoInRange(n)) return Refuse(CFormat("The analysis takes 256, 512 or 1024 data points, not %d!", n));
  if (!(interval > 0)) return Refuse("The column-length interval must be positive!");
  if (!(lambda > 0)) return Refuse("The wavelength must be positive!");

  // 1. The cluster and its main peak: every flagged peak must be a fitted one.
  std::vector<int> cluster;
  for (int k = 1; k <= kMaxPeaks; ++k) {
    if (!ws.Fit.PeakFlags[k - 1]) continue;
    if (k > ws.Fit.PeakCount)
      return Refuse(
          CFormat("Peak %d is marked for the cluster, but only %d peaks are fitted!\n"
                  "Mark fitted peaks only and try again!",
                  k, ws.Fit.PeakCount));
    cluster.push_back(k);
  }
  if (cluster.empty()) return Refuse("No peak is marked for the cluster!\nMark at least one peak and try again!");
  TSingleLineResult r;
  double highest = -9999.0;
  for (int k : cluster) {
    if (PeakParams(ws, k).Height > highest) {
      highest = PeakParams(ws, k).Height;
      r.MainPeak = k;
    }
  }
  if (r.MainPeak == 0) return Refuse("The peaks of the cluster have no height!");
  const double xg = PeakParams(ws, r.MainPeak).Position;
  r.MainAngle = xg;

  // 2. The standard's shape at the main peak, which must describe a profile.
  // An instrument model stored with the standard gives the shape at the peak's own angle.
  const auto instrument = ChooseInstrumentShape(standardText, xg);
  const auto choice = instrument ? std::optional<TStandardChoice>(instrument->Choice) : std::nullopt;
  if (instrument) r.Notes.insert(r.Notes.end(), instrument->Notes.begin(), instrument->Notes.end());
  if (!choice)
    return Refuse(
        CFormat("The standard file has no entry for the peak at %.3f!\nAdd the standard's peak and try again!", xg));
  r.Standard = choice->Line;
  r.StandardLines = choice->Used;
  const TStandardLine& st = r.Standard;
  if (!(st.HalfWidthLeft > 0) || !(st.HalfWidthRight > 0) || !(st.ExponentLeft > 0) || !(st.ExponentRight > 0))
    return Refuse(CFormat("The standard entry at %.3f needs positive half widths and exponents!", st.Angle));
  const double kLs = (std::pow(2.0, 1 / st.ExponentLeft) - 1) / (st.HalfWidthLeft * st.HalfWidthLeft);
  const double kRs = (std::pow(2.0, 1 / st.ExponentRight) - 1) / (st.HalfWidthRight * st.HalfWidthRight);
  if (!choice->Interpolated() && choice->Distance > kStandardFarAway)
    r.Notes.push_back(
        CFormat("The nearest standard line (%.3f) is %.1f° from the peak and no lines bracket it: the "
                "instrument's shape there is a guess. Add a standard line near %.1f°.",
                st.Angle, choice->Distance, xg));

  // 3. The grid, uniform in s, with point N/2 on the main peak; it may not reach beyond 2θ = 180°. The harmonics
  // of a transform over N points 1/(N·Δ) apart lie exactly Δ apart in L.
  const double s0 = Reciprocal(xg, lambda);
  const double step = 1 / (n * interval);
  r.N = n;
  r.M = interval;
  r.Angles.assign(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) {
    const double arg = (s0 - (n / 2 - j) * step) * lambda / 2;
    if (!(arg >= -1 && arg <= 1))
      return Refuse(
          CFormat("The sampling grid around %.3f reaches beyond 180° 2theta!\n"
                  "Choose a larger interval or fewer data points and try again!",
                  xg));
    r.Angles[j] = 360 / std::numbers::pi * std::asin(arg);
  }
  r.FirstAngle = r.Angles[1];
  r.LastAngle = r.Angles[n];

  // 4.–5. Sample and standard profiles with the tails of the whole profiles folded in, normalised.
  std::vector<TPeakParams> sampleShapes;
  for (int k : cluster) sampleShapes.push_back(PeakParams(ws, k));
  const std::vector<TPeakParams> standardShape{{1, xg, kLs, st.ExponentLeft, kRs, st.ExponentRight}};
  const TPeriodicGrid grid{s0, xg, lambda, 1 / interval};
  std::vector<double> S(n + 1, 0.0), G(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) {
    const double s = s0 - (n / 2 - j) * step;
    S[j] = grid.Value(sampleShapes, s);
    if (S[j] < -1000000.0) S[j] = 0;
    G[j] = grid.Value(standardShape, s);
  }
  if (!(NormaliseToMaxUnlessZero(S, static_cast<uint32_t>(n)) > 0) ||
      !std::all_of(S.begin(), S.end(), [](double v) { return std::isfinite(v); }))
    return Refuse("The fitted profile of the cluster has no positive maximum!");
  NormaliseToMax(G, static_cast<uint32_t>(n));

  const TPeakParams main = PeakParams(ws, r.MainPeak);
  const double fwhm =
      (HalfWidth(main.KL, main.ML) + HalfWidth(main.KR, main.MR)) * kRad * std::cos(xg * kRad / 2) / lambda;
  if (step > fwhm / 5)
    r.Notes.push_back(
        CFormat("The grid step 1/(N·Δ) = %.2e Å⁻¹ is coarser than a fifth of the sample's FWHM "
                "(%.2e Å⁻¹): choose more points or a larger interval.",
                step, fwhm));

  // 6.–15. Deconvolution, coefficients, distribution and the profile's sizes.
  const TDerivativeFilter filter = MakeDerivativeFilter(settings.DerivOrder, settings.DerivPoints);
  if (!filter.Valid)
    r.Notes.push_back(CFormat("The derivative of order %d with %d points is not defined; the distribution is empty.",
                              settings.DerivOrder, settings.DerivPoints));
  TProfileCorrection c = CorrectProfile(S, G, n, interval, filter);
  if (c.Cutoff == 0) return Refuse("The standard's profile has no area to divide by!");
  r.Deconvolved = std::move(c.Deconvolved);
  r.Coefficients = std::move(c.Coefficients);
  r.Distribution = std::move(c.Distribution);
  r.Cutoff = c.Cutoff;
  r.LastCoefficient = c.LastCoefficient;
  r.NegativeArea = c.NegativeArea;
  r.Slope = c.Slope;
  r.SlopeSize = c.SlopeSize;
  r.DistributionSize = c.DistributionSize;
  r.VarianceSize = c.VarianceSize;
  // The breadth in s as °2θ at the peak, so that the Scherrer form on it gives 1/β(s) back.
  if (c.Breadth > 0) r.IntegralBreadth = c.Breadth * lambda / std::cos(xg * kRad / 2) / kRad;
  if (c.IntegralBreadthSize) r.IntegralBreadthSize = IntegralBreadthSize(*r.IntegralBreadth, xg, lambda);
  r.Notes.insert(r.Notes.end(), c.Notes.begin(), c.Notes.end());
  std::vector<double> P = std::move(c.Corrected);

  const TPeak& mainPeak = ws.Fit.Peaks[r.MainPeak - 1];
  const TSideEstimate left =
      SideBreadthEstimate(mainPeak.ExpoLeft, mainPeak.BetaLeft, kLs, st.ExponentLeft, mainPeak.Position, lambda);
  const TSideEstimate right =
      SideBreadthEstimate(mainPeak.ExpoRight, mainPeak.BetaRight, kRs, st.ExponentRight, mainPeak.Position, lambda);
  r.LeftSize = left.Size;
  r.LeftDistortion = left.Distortion;
  r.RightSize = right.Size;
  r.RightDistortion = right.Distortion;
  for (const auto& [side, name] : {std::pair{&left, "left"}, std::pair{&right, "right"}})
    if (side->CauchyNotAboveStandard)
      r.Notes.push_back(
          CFormat("DEHLEZ %s side: the peak's Cauchy breadth is not above the standard's, so it "
                  "shows no size broadening; the size is not available.",
                  name));

  // An exponent below 1 makes A(L) singular at L = 0: the values stand, the reader is told.
  for (int k : cluster) {
    const TPeakParams p = PeakParams(ws, k);
    if (p.ML < 1 || p.MR < 1)
      r.Notes.push_back(
          CFormat("Peak %d has a shape exponent below 1 (left %.3f, right %.3f): "
                  "A(L) is singular at L = 0 and the size from the slope is unreliable.",
                  k, p.ML, p.MR));
  }
  // Every number below rests on the fitted profiles: a fit that stopped short of its minimum makes them wrong.
  if (const std::string w = FitNotConvergedWarning(ws.Fit.Results.Ending, ws.Fit.Results.TotalIterations); !w.empty())
    r.Notes.push_back(w);
  // A peak fitted without its Kα2 partner carries both lines: every size then reads too large a breadth.
  if (!ws.Fit.SeparateAlpha2 && ws.Scan.Lambda2Lambda1 > 0 && ws.Scan.Lambda2 != ws.Scan.Lambda1)
    r.Notes.push_back(
        CFormat("The scan's wavelengths include Kα2 (%.5f Å, ratio %.2f), but the peaks were not fitted as Kα1/Kα2 "
                "doublets: if the scan holds Kα2, each fitted peak holds both lines and every size and distortion is "
                "wrong. Fit with the Kα2 doublet option, or strip Kα2 (Rachinger) before the fit; for a Kα1-only scan "
                "set the Kα2 ratio to 0 (Wavelength...).",
                ws.Scan.Lambda2, ws.Scan.Lambda2Lambda1));

  r.Sample = std::move(S);
  r.StandardProfile = std::move(G);
  r.Corrected = std::move(P);
  MakeTexts(ws, r);
  r.Ok = true;
  return r;
}

std::string CorrectedProfileText(const TSingleLineResult& result) {
  std::string text;
  for (int j = 1; j <= result.N - 1; ++j)
    text += CFormat("%g %g\n", static_cast<float>(result.Angles[j]), result.Deconvolved[j] * 10000.0);
  return text;
}

std::string CoefficientFileText(const TSingleLineResult& result) {
  std::string text;
  for (int k = 1; k <= result.N / 2; ++k) text += CFormat("%g\n", result.Coefficients[k]);
  return text;
}

bool WriteSingleLineFiles(const Workspace& ws, TSingleLineResult& result, const std::string& outputDir) {
  if (!result.Ok) return false;
  const std::string dir = outputDir.empty() || outputDir.back() == '/' ? outputDir : outputDir + '/';
  const std::string stem = FileStem(ws.Scan.Stem);
  const int order = ws.LineAnalysis.ReflectionOrder;
  // The other orders' fits keep their mark; this order's follows its fit.
  unsigned notConverged = 0;
  if (const auto previous = ReadTextFile(dir + CFormat("%s.a3", stem.c_str())))
    if (const auto step = ParseStepFile(*previous)) notConverged = step->NotConverged;
  if (order >= 0 && order < 32) {
    const unsigned bit = 1u << order;
    notConverged = FitNotConvergedWarning(ws.Fit.Results.Ending, ws.Fit.Results.TotalIterations).empty()
                       ? notConverged & ~bit
                       : notConverged | bit;
  }
  const std::pair<std::string, std::string> files[] = {
      {"a.cor", CorrectedProfileText(result)},
      {CFormat("%s.f%d", stem.c_str(), order), CoefficientFileText(result)},
      {CFormat("%s.a3", stem.c_str()),
       StepFileText(result.M, result.MainAngle, order, ws.Scan.LambdaMean, notConverged)},
      {CFormat("%s.s%d", stem.c_str(), order), DistributionFileText(result.Distribution)},
  };
  result.Files.clear();
  for (const auto& [name, text] : files) {
    const std::string path = dir + name;
    if (!WriteFileAtomically(path, text)) {
      result.Ok = false;
      result.Error = "Cannot write the analysis file '" + path + "'!";
      return false;
    }
    result.Files.push_back(path);
  }
  return true;
}

TSingleLineResult AnalyseWithStandardFile(const Workspace& ws, const std::string& standardPath) {
  const auto text = ReadTextFile(standardPath);
  if (!text) return Refuse(StandardFileMissingText(standardPath));
  return ComputeSingleLineAnalysis(ws, *text);
}

TSingleLineResult RunSingleLineAnalysis(const Workspace& ws, const std::string& standardPath,
                                        const std::string& outputDir) {
  TSingleLineResult result = AnalyseWithStandardFile(ws, standardPath);
  if (result.Ok) WriteSingleLineFiles(ws, result, outputDir);
  return result;
}

}  // namespace oreval
