// A fit as a front end asks for it (the batch tool's options, the Python module's arguments), applied to a
// workspace that holds the scan and, when there is one, the starting model; and the runs that follow. One
// sequence for every front end, so that the same request gives the same fit everywhere.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"
#include "fit/fit_problem.h"

namespace oreval {

struct TFitRequest {
  std::optional<std::pair<double, double>> Range;  // LO HI in either order, as two clicks
  std::vector<double> Peaks;                       // angles, each estimated as a click on the plot
  std::optional<int> Profile;                      // 1 Pearson VII, 2 Cauchy, 3 Gauss
  std::optional<bool> Symmetric, SameShape, Doublet;
  std::optional<int> Spacing;  // 1, 2, 5, 10 or 20
  // The run's settings, over those of the settings file.
  std::optional<int> Iterations, MaxTotalIterations;
  std::optional<float> Convergence, MinimumPearsonExponent;
  std::optional<TWeighting> Weighting;
  std::optional<bool> UntilConverged;
};

// The run's settings first (a peak's start from a click follows the protocol), then the range, the peaks and the
// model options through the menu commands; "" when the fit can start, else why not (without the scan's name).
std::string ApplyFitRequest(Workspace& ws, Platform& platform, const TFitRequest& request);

// What a run of one or more fits of the same model reports besides the workspace's results.
struct TFitRunReport {
  std::vector<int> Iterations;  // per run
  int FitPoints = 0;
  double Seconds = 0;
  TFitSummary Summary;  // of the last run
  std::string Failure;  // why a run could not complete; "" when every run did
};

// 1 + repeats runs without any user interface (the repeat question answered Yes that often).
TFitRunReport RunFitRepeatedly(Workspace& ws, int repeats);

}  // namespace oreval
