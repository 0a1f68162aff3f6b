// The single-line analysis.
#include "analysis/single_line.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/breadth_estimates.h"
#include "analysis/curve_tools.h"
#include "analysis/fourier.h"
#include "analysis/step_file.h"
#include "core/file_io.h"
#include "core/numtext.h"
#include "fit/param_layout.h"

namespace oreval {
namespace {

constexpr double kRad = std::numbers::pi / 180;
constexpr const char* kNotAvailable = "not available";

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

TPeakParams PeakParams(const Workspace& ws, int peak) {
  auto at = [&](TPeakParam which) { return ws.Fit.Params[PeakParamIndex(peak - 1, which)]; };
  return {at(TPeakParam::Height),   at(TPeakParam::Position), at(TPeakParam::KLeft),
          at(TPeakParam::ExpoLeft), at(TPeakParam::KRight),   at(TPeakParam::ExpoRight)};
}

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
  t.Distribution = r.DistributionSize ? CFormat("Fourier Analysis,  <D> from distr.: %.0f Å", *r.DistributionSize)
                                      : "Error.: .........";
  t.Slope = "Fourier Analysis,  <D> from slope: " + Value("%.0f", r.SlopeSize, " Å");
  t.Stem = ws.Scan.Stem;
  t.Standard = CFormat("the peak used as standard was at  %.3f", r.Standard.Angle);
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

  // 2. The standard entry nearest to the main peak, which must describe a profile.
  const TStandardSearch search = FindStandardLine(standardText, xg);
  if (!search.Selected)
    return Refuse(
        CFormat("The standard file has no entry for the peak at %.3f!\nAdd the standard's peak and try again!", xg));
  r.Standard = *search.Selected;
  const TStandardLine& st = r.Standard;
  if (!(st.HalfWidthLeft > 0) || !(st.HalfWidthRight > 0) || !(st.ExponentLeft > 0) || !(st.ExponentRight > 0))
    return Refuse(CFormat("The standard entry at %.3f needs positive half widths and exponents!", st.Angle));
  const double kLs = (std::pow(2.0, 1 / st.ExponentLeft) - 1) / (st.HalfWidthLeft * st.HalfWidthLeft);
  const double kRs = (std::pow(2.0, 1 / st.ExponentRight) - 1) / (st.HalfWidthRight * st.HalfWidthRight);

  // 3. The grid, uniform in s, with point N/2 on the main peak; it may not reach beyond 2θ = 180°.
  const double s0 = Reciprocal(xg, lambda);
  r.N = n;
  r.Angles.assign(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) {
    const double arg = (s0 - (n / 2 - j) / (n * interval)) * lambda / 2;
    if (!(arg >= -1 && arg <= 1))
      return Refuse(
          CFormat("The sampling grid around %.3f reaches beyond 180° 2theta!\n"
                  "Choose a larger interval or fewer data points and try again!",
                  xg));
    r.Angles[j] = 360 / std::numbers::pi * std::asin(arg);
  }
  r.FirstAngle = r.Angles[1];
  r.LastAngle = r.Angles[n];

  // 4.–5. Sample and standard profiles, normalised.
  std::vector<double> S(n + 1, 0.0), G(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) {
    const double t = r.Angles[j];
    for (int k : cluster) {
      const TPeakParams p = PeakParams(ws, k);
      S[j] += p.Height * SplitPearson(t - p.Position, p.KL, p.ML, p.KR, p.MR);
    }
    if (S[j] < -1000000.0) S[j] = 0;
    G[j] = SplitPearson(t - xg, kLs, st.ExponentLeft, kRs, st.ExponentRight);
  }
  if (!(NormaliseToMaxUnlessZero(S, static_cast<uint32_t>(n)) > 0) ||
      !std::all_of(S.begin(), S.end(), [](double v) { return std::isfinite(v); }))
    return Refuse("The fitted profile of the cluster has no positive maximum!");
  NormaliseToMax(G, static_cast<uint32_t>(n));

  // 6.–7. The standard wrapped so its maximum sits one place before index 1, and the Stokes correction.
  std::vector<double> R(n + 1, 0.0);
  for (int k = 1; k <= n / 2; ++k) {
    R[k] = G[n / 2 + k];
    R[n / 2 + k] = G[k];
  }
  std::vector<double> P(2 * n + 1, 0.0);
  convlv(S, static_cast<uint32_t>(n), R, -1, P);
  P.resize(n + 1);
  r.Deconvolved = P;

  // 9.–10. Normalised absolute corrected profile, its integral breadth, and the column length per harmonic.
  NormaliseToMaxUnlessZero(P, static_cast<uint32_t>(n));
  for (double& v : P) v = std::fabs(v);
  double breadth = 0;
  for (int j = 1; j <= n; ++j) breadth += P[j] * (r.LastAngle - r.FirstAngle) / n;
  r.IntegralBreadth = breadth;
  r.M = 1 / (Reciprocal(r.LastAngle, lambda) - Reciprocal(r.FirstAngle, lambda));

  // 11.–12. Absolute cosine coefficients of harmonics 0 … N/4, then conditioned.
  std::vector<double> A = P;
  RealFft(A, static_cast<uint32_t>(n), +1);
  for (int k = 1; k <= n / 4 + 1; ++k) A[k] = std::fabs(A[2 * k - 1]);
  ConditionCoefficients(A, n);
  r.Coefficients.assign(A.begin(), A.begin() + n / 2 + 1);

  // 14. Distribution and the two Fourier sizes.
  const TDerivativeFilter filter = MakeDerivativeFilter(settings.DerivOrder, settings.DerivPoints);
  if (!filter.Valid)
    r.Warnings.push_back(CFormat("The derivative of order %d with %d points is not defined; the distribution is empty.",
                                 settings.DerivOrder, settings.DerivPoints));
  r.Distribution = SizeDistribution(A, n, r.M, filter);
  r.DistributionSize = r.Distribution.DistributionSize();
  r.SlopeSize = r.Distribution.SlopeSize();

  // 15. Breadth estimates from the corrected profile and from the main peak's results.
  r.VarianceSize = VarianceSize(P, xg, n, r.FirstAngle, r.LastAngle, lambda);
  r.IntegralBreadthSize = IntegralBreadthSize(breadth, xg, lambda);
  const TPeak& main = ws.Fit.Peaks[r.MainPeak - 1];
  const TSideEstimate left =
      SideBreadthEstimate(main.ExpoLeft, main.BetaLeft, kLs, st.ExponentLeft, main.Position, lambda);
  const TSideEstimate right =
      SideBreadthEstimate(main.ExpoRight, main.BetaRight, kRs, st.ExponentRight, main.Position, lambda);
  r.LeftSize = left.Size;
  r.LeftDistortion = left.Distortion;
  r.RightSize = right.Size;
  r.RightDistortion = right.Distortion;

  // An exponent below 1 makes A(L) singular at L = 0: the values stand, the reader is told.
  for (int k : cluster) {
    const TPeakParams p = PeakParams(ws, k);
    if (p.ML < 1 || p.MR < 1)
      r.Warnings.push_back(
          CFormat("Peak %d has a shape exponent below 1 (left %.3f, right %.3f): "
                  "A(L) is singular at L = 0 and the size from the slope is unreliable.",
                  k, p.ML, p.MR));
  }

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
  const std::pair<std::string, std::string> files[] = {
      {"a.cor", CorrectedProfileText(result)},
      {CFormat("%s.f%d", stem.c_str(), order), CoefficientFileText(result)},
      {CFormat("%s.a3", stem.c_str()), StepFileText(result.M, result.MainAngle, order, ws.Scan.LambdaMean)},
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
