// The settings of a fit run, in one record: the profile model's options, the protocol, the weighting and the
// run's machinery. FitOptionsOf reads them from the workspace (its settings and the menu's model options) in
// one place; the engine, the problem and the driver take this record.
//
// Adding an option: its field here, its settings key (core/settings.cpp, read into TSettings and taken over in
// FitOptionsOf), its menu rule (core/commands.cpp and ui/command_registry.cpp) and its batch flag
// (cli/fit_setup.cpp).
#pragma once

#include <functional>

#include "core/workspace.h"
#include "fit/profile_model.h"

namespace oreval {

// What the fitting-state dialog shows.
struct TFitProgress {
  int TotalIterations = 0;
  float Chisq = 0;
  float ChisqOld = 0;
  float Reliability = 0;
};

// Iterations, MaxTotalIterations and Convergence default to the settings file's documented defaults (12, 50,
// 0.0005).
struct TFitOptions {
  TProfileOptions Model;        // symmetric halves, shared shape, Kα2 doublet, wavelengths
  int Iterations = 12;          // failed or too small steps in a row that end a pass
  int MaxTotalIterations = 50;  // iterations of the whole run under the traditional protocol
  float Convergence = 0.0005f;  // relative χ² gain below which a step counts as failed
  float MinimumPearsonExponent = 0.8f;
  int DataSpacing = 1;  // every DataSpacing-th point enters the fit
  TWeighting Weighting = TWeighting::Poisson;
  // Go on past MaxTotalIterations while the last pass still gains more than Convergence, up to a hard cap;
  // false keeps the traditional protocol exactly.
  bool UntilConverged = true;
  double TimeLimitSeconds = 300;  // going on until converged ends here at the latest (a run's wall clock)
  int Threads = 0;                // 0: both cores once the work is worth it; 1: one core
  // Called after each iteration with the dialog's values; returning true ends the run after this iteration.
  std::function<bool(const TFitProgress&)> Progress;
};

TFitOptions FitOptionsOf(const Workspace& ws);

}  // namespace oreval
