// What a fit run works on, gathered in one place: the named parameters with their refine flags, ties and
// limits (TFitProblem), the run's settings (TFitOptions), and what the run reports (TFitSummary).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/workspace.h"
#include "fit/fit_options.h"
#include "fit/marquardt.h"
#include "fit/param_layout.h"
#include "fit/profile_model.h"

namespace oreval {

// One entry of the parameter vector.
struct TFitParameter {
  std::string Name;  // "Position 1", "kL 2", "Background x^3", ...
  int Index = 0;     // 1-based in Params
  int Peak = -1;     // 0-based peak, −1 for a background coefficient
  bool Refine = false;
  bool HeldInFirstPass = false;  // the exponents: pass 1 holds them whatever their flag
  int TiedTo = 0;  // the entry whose value this one takes after every step (shared or symmetric shape), or 0
  float Minimum = -HUGE_VALF, Maximum = HUGE_VALF;  // limits a trial must respect (held entries included)
};

// The parameter vector of a fit and everything the engine and the driver need to know about its entries.
struct TFitProblem {
  int Peaks = 0;
  TProfileOptions Model;
  float MinimumPearsonExponent = 0.8f;
  std::vector<TFitParameter> Parameters;  // Parameters[i − 1] describes entry i

  int Size() const { return static_cast<int>(Parameters.size()); }
  const TFitParameter& At(int index) const { return Parameters[static_cast<std::size_t>(index - 1)]; }
  // The engine's flags for a pass (1..5), 1-based (entry 0 unused).
  std::vector<int16_t> RefineFlags(int pass) const;
  // The entry whose value (and uncertainty) index has after the ties: TiedTo followed to its end, or itself.
  int SourceOf(int index) const;
  bool WithinLimits(const float* a) const { return WithinParameterLimits(a, Size(), MinimumPearsonExponent); }
};

// Built from the peaks in use (their refine flags as the run will see them), the background and its flags,
// and the run's options (model options and exponent limit).
TFitProblem BuildFitProblem(const Workspace& ws, const TFitOptions& options);
TFitProblem BuildFitProblem(const Workspace& ws);  // with FitOptionsOf(ws)

struct TFitSummary;
// How a run ended, in words a user can act on (the fitting-state dialog's last line).
std::string FitEndingText(const TFitSummary& summary);
// The warning an analysis built on a fit gives when that fit did not converge; "" when it did or is unknown.
std::string FitNotConvergedWarning(const TFitEnding& ending, int iterations);

// "converged", "iteration limit", "stopped by user", "fault".
const char* StopReasonText(TStopReason reason);

struct TFitSummary {
  TStopReason StopReason = TStopReason::Converged;
  double Chisq = 0;
  float Reliability = 0;    // percent
  float ResidualError = 0;  // percent
  int Iterations = 0;
  int Evaluations = 0;  // of χ² and the curvature matrix, over all passes
  int Passes = 0;       // five, or more when the run went on until converged
  TWeighting Weighting = TWeighting::Poisson;
  std::string FaultCause;  // in words, when the run ended on a fault
  int FitPoints = 0;
  int FreeParameters = 0;  // refined in the last pass
  double Seconds = 0;
  // The covariance C = α⁻¹ at the minimum over the full 1-based order, (ma + 1)² entries: held entries 0,
  // tied entries those of their source; empty when the curvature could not be inverted.
  std::vector<double> Covariance;
  // σ_k = √(χ²/(n − p) · C_kk) for entries 1..ma; NaN for a held entry or when n ≤ p.
  std::vector<double> Sigma;

  int DegreesOfFreedom() const { return FitPoints - FreeParameters; }
};

// Fills Covariance and Sigma from the curvature matrix alpha (mfit × mfit, in the order of the refined entries
// of flags) at the minimum, inverted through its Cholesky factor. A curvature that is not positive definite
// leaves them empty and NaN.
void SummariseCovariance(TFitSummary& summary, const TFitProblem& problem, const int16_t* flags,
                         const nr::TNrMatrix<double>& alpha, int mfit);

// Standard uncertainties of one peak's results, NaN where the fit held everything the value depends on or
// where no covariance of the present parameters is known.
struct TPeakUncertainty {
  double Position = NAN, Intensity = NAN, WhmLeft = NAN, WhmRight = NAN, ExpoLeft = NAN, ExpoRight = NAN;
  double Fwhm = NAN, IntBreadth = NAN, Area = NAN;
};

// From the scaled covariance the last fit left in the workspace (TFitModel::Covariance), valid only while
// Params are still those of that fit. Derived values are propagated through their formulas.
TPeakUncertainty PeakUncertaintyOf(const Workspace& ws, int peak);
// σ with two significant digits in fixed notation ("0.00042", "1.2", "123"); "" for NaN (held or unknown).
std::string UncertaintyText(double sigma);
// Keeps the scaled covariance of a summary in the workspace beside the Params it belongs to.
void StoreCovariance(Workspace& ws, const TFitSummary& summary);

}  // namespace oreval
