// The fit problem built from the peak table, the run's options, and the covariance and uncertainties of a run.
#include "fit/fit_problem.h"

#include <algorithm>
#include <array>
#include <cfenv>

#include "core/numtext.h"
#include "fit/peak_results.h"

namespace oreval {

std::string FitEndingText(const TFitSummary& summary) {
  const int n = summary.Iterations;
  switch (summary.StopReason) {
    case TStopReason::Converged:
      return CFormat("Converged: χ² no longer falls (%d iterations, %d evaluations).", n, summary.Evaluations);
    case TStopReason::IterationLimit:
      return CFormat(
          "Stopped at the iteration limit after %d iterations while χ² was still falling: the widths "
          "may be far from the minimum. Try again with the refined parameters.",
          n);
    case TStopReason::StoppedByUser:
      return CFormat("Stopped by you after %d iterations: the values are those reached so far.", n);
    case TStopReason::Fault:
      break;
  }
  return "Fault: " + (summary.FaultCause.empty() ? std::string("a floating-point error") : summary.FaultCause) + ".";
}

std::string FitNotConvergedWarning(const TFitEnding& ending, int iterations) {
  if (!ending.Known || ending.StopReason == TStopReason::Converged) return {};
  const char* how = ending.StopReason == TStopReason::IterationLimit  ? "stopped at the iteration limit"
                    : ending.StopReason == TStopReason::StoppedByUser ? "was stopped by the user"
                                                                      : "ended on a fault";
  return CFormat(
      "The fit of these peaks %s after %d iterations; its widths may be far from the minimum. Fit "
      "again (F10, or oreval-batch fit --from) until it converges.",
      how, iterations);
}

namespace {

// One row of the table that BuildFitProblem walks for each peak: which entry it is, its label, the
// refine flag in TPeak that governs it, and whether pass 1 holds it regardless of that flag.
struct TEntryLayout {
  TPeakParam Which;
  const char* Name;
  bool TPeak::*Flag;
  bool HeldInFirstPass;
};
constexpr std::array<TEntryLayout, kParamsPerPeak> kEntries{{
    {TPeakParam::Height, "Height", &TPeak::RefineIntensity, false},
    {TPeakParam::Position, "Position", &TPeak::RefinePosition, false},
    {TPeakParam::KLeft, "kL", &TPeak::RefineWhmLeft, false},
    {TPeakParam::ExpoLeft, "ExpoLeft", &TPeak::RefineExpoLeft, true},
    {TPeakParam::KRight, "kR", &TPeak::RefineWhmRight, false},
    {TPeakParam::ExpoRight, "ExpoRight", &TPeak::RefineExpoRight, true},
}};
// Indexed by the same b as BackgroundParamIndex and BackgroundRefine, highest power first, so the
// three must keep one order.
constexpr const char* kBackgroundNames[kBackgroundParams] = {"Background x^3", "Background x^2", "Background x",
                                                             "Background 1"};

// Relies on the order of TPeakParam: height and position come before KLeft, the four shape entries
// from KLeft on.
bool IsShape(TPeakParam which) { return which >= TPeakParam::KLeft; }

}  // namespace

TFitProblem BuildFitProblem(const Workspace& ws) { return BuildFitProblem(ws, FitOptionsOf(ws)); }

TFitProblem BuildFitProblem(const Workspace& ws, const TFitOptions& options) {
  const TFitModel& fit = ws.Fit;
  TFitProblem problem;
  problem.Peaks = std::clamp<int>(fit.PeakCount, 0, kMaxPeaks);
  problem.Model = options.Model;
  problem.MinimumPearsonExponent = options.MinimumPearsonExponent;
  problem.Parameters.resize(static_cast<std::size_t>(ParamCount(problem.Peaks)));
  for (int j = 0; j < problem.Peaks; ++j) {
    const TPeak& peak = fit.Peaks[static_cast<std::size_t>(j)];
    for (const TEntryLayout& e : kEntries) {
      const int index = PeakParamIndex(j, e.Which);
      TFitParameter& p = problem.Parameters[static_cast<std::size_t>(index - 1)];
      p.Name = std::string(e.Name) + " " + std::to_string(j + 1);
      p.Index = index;
      p.Peak = j;
      p.Refine = peak.*e.Flag;
      p.HeldInFirstPass = e.HeldInFirstPass;
      // The ties of the profile options: the right half follows the left, every shape follows the first peak's.
      if (problem.Model.Symmetric && (e.Which == TPeakParam::KRight || e.Which == TPeakParam::ExpoRight))
        p.TiedTo = index - 2;
      else if (problem.Model.SameShape && j > 0 && IsShape(e.Which))
        p.TiedTo = PeakParamIndex(0, e.Which);
      if (e.Which == TPeakParam::ExpoLeft || e.Which == TPeakParam::ExpoRight) {
        p.Minimum = problem.MinimumPearsonExponent;
        p.Maximum = kMaximumExponent;
      }
      if (e.Which == TPeakParam::KLeft) p.Minimum = kMinimumLeftK;
      if (e.Which == TPeakParam::KRight) p.Minimum = kMinimumRightK;
    }
  }
  for (int b = 0; b < kBackgroundParams; ++b) {
    const int index = BackgroundParamIndex(problem.Peaks, b);
    TFitParameter& p = problem.Parameters[static_cast<std::size_t>(index - 1)];
    p.Name = kBackgroundNames[b];
    p.Index = index;
    p.Refine = fit.BackgroundRefine[static_cast<std::size_t>(b)];
  }
  return problem;
}

// The exponents are held in pass 1 and follow their own flag from pass 2 on. Ties play no part
// here: a tied entry is flagged by its own Refine alone.
std::vector<int16_t> TFitProblem::RefineFlags(int pass) const {
  std::vector<int16_t> flags(Parameters.size() + 1, 0);
  for (const TFitParameter& p : Parameters)
    flags[static_cast<std::size_t>(p.Index)] = p.Refine && !(p.HeldInFirstPass && pass == 1) ? 1 : 0;
  return flags;
}

// Ties can chain. With both Symmetric and SameShape set, kR of peak 2 points to kL of peak 2,
// which points to kL of peak 1, and that is the source. The guard bounds the walk by the number of
// entries, so a circular tie could not loop forever.
int TFitProblem::SourceOf(int index) const {
  for (int guard = 0; guard < Size() && At(index).TiedTo != 0; ++guard) index = At(index).TiedTo;
  return index;
}

TFitOptions FitOptionsOf(const Workspace& ws) {
  TFitOptions o;
  o.Model = ProfileOptionsOf(ws);
  o.Iterations = ws.Settings.Iterations;
  o.MaxTotalIterations = ws.Settings.MaxTotalIterations;
  o.Convergence = ws.Settings.Convergence;
  o.MinimumPearsonExponent = ws.Settings.MinimumPearsonExponent;
  o.DataSpacing = std::max<int>(1, ws.Fit.DataSpacing);
  o.Weighting = ws.Settings.Weighting;
  o.UntilConverged = ws.Settings.FitUntilConverged;
  return o;
}

const char* StopReasonText(TStopReason reason) {
  switch (reason) {
    case TStopReason::Converged:
      return "converged";
    case TStopReason::IterationLimit:
      return "iteration limit";
    case TStopReason::StoppedByUser:
      return "stopped by user";
    case TStopReason::Fault:
      break;
  }
  return "fault";
}

namespace {

// The inverse of the symmetric m × m matrix a (1-based) through its Cholesky factor L (a = L·Lᵀ, so
// a⁻¹ = L⁻ᵀ·L⁻¹), into inverse (0-based, m × m). False when a is not positive definite.
bool InvertSymmetric(const nr::TNrMatrix<double>& a, int m, std::vector<double>& inverse) {
  const auto n = static_cast<std::size_t>(m);
  std::vector<double> l(n * n, 0.0), li(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      // Only the lower triangle of a is read. For a = (4 2; 2 5) the factor is L = (2 0; 1 2),
      // since √(5 − 1²) = 2.
      double sum = a[static_cast<long>(i) + 1][static_cast<long>(j) + 1];
      for (std::size_t k = 0; k < j; ++k) sum -= l[i * n + k] * l[j * n + k];
      if (i == j) {
        // Written as a negation so that a NaN pivot is refused along with zero and negative ones.
        if (!(sum > 0) || !std::isfinite(sum)) return false;
        l[i * n + i] = std::sqrt(sum);
      } else {
        l[i * n + j] = sum / l[j * n + j];
      }
    }
  // L⁻¹ by forward substitution, row by row; it is lower triangular too. The example gives (0.5 0;
  // −0.25 0.5).
  for (std::size_t i = 0; i < n; ++i) {
    li[i * n + i] = 1.0 / l[i * n + i];
    for (std::size_t j = 0; j < i; ++j) {
      double sum = 0;
      for (std::size_t k = j; k < i; ++k) sum -= l[i * n + k] * li[k * n + j];
      li[i * n + j] = sum / l[i * n + i];
    }
  }
  inverse.assign(n * n, 0.0);
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c <= r; ++c) {
      double sum = 0;
      // The sum can start at r because column r of L⁻¹ is zero above its diagonal, and c ≤ r. The
      // example ends as (0.3125 −0.125; −0.125 0.25).
      for (std::size_t k = r; k < n; ++k) sum += li[k * n + r] * li[k * n + c];
      inverse[r * n + c] = inverse[c * n + r] = sum;
    }
  return true;
}

}  // namespace

void SummariseCovariance(TFitSummary& summary, const TFitProblem& problem, const int16_t* flags,
                         const nr::TNrMatrix<double>& alpha, int mfit) {
  const int ma = problem.Size();
  summary.Covariance.clear();
  // NaN stands for "unknown" and stays wherever no variance is found below, including when the
  // inversion fails.
  summary.Sigma.assign(static_cast<std::size_t>(ma) + 1, NAN);
  // A nearly singular curvature may overflow; that must not count as a fault of the fit.
  std::fexcept_t flagsBefore;
  std::fegetexceptflag(&flagsBefore, FE_ALL_EXCEPT);
  std::vector<double> inverse;
  if (InvertSymmetric(alpha, mfit, inverse)) {
    // Compressed position of each refined entry, then every entry through the source of its tie.
    std::vector<std::size_t> position(static_cast<std::size_t>(ma) + 1, 0);
    // With entries 1, 2 and 4 refined, their positions are 1, 2 and 3, the row order of alpha;
    // entry 3 keeps 0, which means held.
    for (int i = 1, l = 0; i <= ma; ++i)
      if (flags[i]) position[static_cast<std::size_t>(i)] = static_cast<std::size_t>(++l);
    std::vector<std::size_t> at(static_cast<std::size_t>(ma) + 1, 0);
    // A tied entry takes its source's position, so its row and column repeat the source's and the
    // two come out fully correlated.
    for (int i = 1; i <= ma; ++i)
      at[static_cast<std::size_t>(i)] = position[static_cast<std::size_t>(problem.SourceOf(i))];
    const auto n = static_cast<std::size_t>(ma) + 1, m = static_cast<std::size_t>(mfit);
    summary.Covariance.assign(n * n, 0.0);
    for (std::size_t r = 1; r < n; ++r)
      for (std::size_t c = 1; c < n; ++c)
        if (at[r] && at[c]) summary.Covariance[r * n + c] = inverse[(at[r] - 1) * m + (at[c] - 1)];
    const int dof = summary.DegreesOfFreedom();
    for (std::size_t i = 1; i < n; ++i) {
      const double cii = summary.Covariance[i * n + i];
      // The summary's Covariance stays unscaled; only Sigma carries the factor χ²/dof here. With
      // χ² = 200, dof = 100 and C_kk = 0.02, σ is √0.04 = 0.2.
      if (dof > 0 && cii > 0 && std::isfinite(cii)) summary.Sigma[i] = std::sqrt(summary.Chisq / dof * cii);
    }
  }
  // Puts the saved flags back without raising anything. A return added above this line would skip
  // it.
  std::fesetexceptflag(&flagsBefore, FE_ALL_EXCEPT);
}

std::string UncertaintyText(double sigma) {
  if (!std::isfinite(sigma)) return {};
  // Decimals follow from the leading digit: 0.00042 has floor(log10) = −4, giving 5 decimals, and
  // 123 has 2, giving −1, clamped to 0. Zero is handled apart because its logarithm is not finite.
  // Rounding can add a digit: 0.0996 prints as 0.100.
  const int decimals = sigma > 0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(sigma))), 0, 12) : 1;
  return CFormat("%.*f", decimals, sigma);
}

void StoreCovariance(Workspace& ws, const TFitSummary& summary) {
  TFitModel& fit = ws.Fit;
  fit.Results.Covariance.clear();
  fit.Results.CovarianceParams.clear();
  const int dof = summary.DegreesOfFreedom();
  if (summary.Covariance.empty() || dof <= 0) return;
  const double scale = summary.Chisq / dof;
  fit.Results.Covariance = summary.Covariance;
  for (double& c : fit.Results.Covariance) c *= scale;
  const std::size_t n = static_cast<std::size_t>(std::sqrt(static_cast<double>(fit.Results.Covariance.size())) + 0.5);
  fit.Results.CovarianceParams.assign(fit.Params.begin(), fit.Params.begin() + static_cast<std::ptrdiff_t>(n));
}

namespace {

// The results of one peak from its six entries (1-based p[1..6]), as ParamsToPeaks derives them.
enum TDerived { kWhmLeft, kWhmRight, kFwhm, kIntBreadth, kArea, kDerivedCount };

// Each half width solves (1 + k·x²)^m = 2; k = 4 and m = 1 give 0.5. A profile of that form has a
// finite area only for m above 0.5, hence the check, which also refuses NaN. On false, out is left
// untouched.
bool Derive(const double* p, double* out) {
  const double kL = p[3], mL = p[4], kR = p[5], mR = p[6];
  if (!(kL > 0 && kR > 0 && mL > 0.5 && mR > 0.5)) return false;
  const double wL = std::sqrt((std::pow(2.0, std::fabs(1.0 / mL)) - 1.0) / kL);
  const double wR = std::sqrt((std::pow(2.0, std::fabs(1.0 / mR)) - 1.0) / kR);
  const double breadth = HalfBreadth(kL, mL) + HalfBreadth(kR, mR);
  out[kWhmLeft] = wL;
  out[kWhmRight] = wR;
  out[kFwhm] = wL + wR;
  out[kIntBreadth] = breadth;
  out[kArea] = p[1] * breadth;
  return true;
}

}  // namespace

TPeakUncertainty PeakUncertaintyOf(const Workspace& ws, int peak) {
  TPeakUncertainty u;
  const TFitModel& fit = ws.Fit;
  const int peaks = std::clamp<int>(fit.PeakCount, 0, kMaxPeaks);
  const int ma = ParamCount(peaks);
  const auto n = static_cast<std::size_t>(ma) + 1;
  if (peak < 0 || peak >= peaks || fit.Results.Covariance.size() != n * n || fit.Results.CovarianceParams.size() != n ||
      !std::equal(fit.Results.CovarianceParams.begin() + 1, fit.Results.CovarianceParams.end(), fit.Params.begin() + 1))
    return u;
  const auto cov = [&](int r, int c) {
    return fit.Results.Covariance[static_cast<std::size_t>(r) * n + static_cast<std::size_t>(c)];
  };
  const auto index = [&](TPeakParam which) { return PeakParamIndex(peak, which); };
  const auto sigma = [&](TPeakParam which) {
    const double v = cov(index(which), index(which));
    return v > 0 ? std::sqrt(v) : NAN;
  };
  u.Intensity = sigma(TPeakParam::Height);
  u.Position = sigma(TPeakParam::Position);
  u.ExpoLeft = sigma(TPeakParam::ExpoLeft);
  u.ExpoRight = sigma(TPeakParam::ExpoRight);

  // Derived values: gradient by central differences over the peak's six entries, then gᵀ·C·g.
  double p[kParamsPerPeak + 1] = {0};
  for (int e = 1; e <= kParamsPerPeak; ++e) p[e] = PeakEntries(fit.Params.data(), peak)[e];
  double base[kDerivedCount];
  if (!Derive(p, base)) return u;
  double gradient[kDerivedCount][kParamsPerPeak + 1] = {};
  for (int e = 1; e <= kParamsPerPeak; ++e) {
    const double h = 1e-6 * std::max(std::fabs(p[e]), 1e-30);
    double up[kParamsPerPeak + 1], down[kParamsPerPeak + 1];
    std::copy(p, p + kParamsPerPeak + 1, up);
    std::copy(p, p + kParamsPerPeak + 1, down);
    up[e] += h;
    down[e] -= h;
    double fUp[kDerivedCount], fDown[kDerivedCount];
    if (!Derive(up, fUp) || !Derive(down, fDown)) return u;
    for (int d = 0; d < kDerivedCount; ++d) gradient[d][e] = (fUp[d] - fDown[d]) / (2 * h);
  }
  double derived[kDerivedCount];
  for (int d = 0; d < kDerivedCount; ++d) {
    double v = 0;
    for (int r = 1; r <= kParamsPerPeak; ++r)
      for (int c = 1; c <= kParamsPerPeak; ++c)
        v += gradient[d][r] * gradient[d][c] *
             cov(PeakParamIndex(peak, TPeakParam(r)), PeakParamIndex(peak, TPeakParam(c)));
    derived[d] = v > 0 ? std::sqrt(v) : NAN;
  }
  u.WhmLeft = derived[kWhmLeft];
  u.WhmRight = derived[kWhmRight];
  u.Fwhm = derived[kFwhm];
  u.IntBreadth = derived[kIntBreadth];
  u.Area = derived[kArea];
  return u;
}

}  // namespace oreval
