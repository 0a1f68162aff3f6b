// Preparing a workspace for a batch fit: scan, starting model from angles or a fit file, model options.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/headless_platform.h"
#include "cli/scan_loading.h"
#include "core/workspace.h"
#include "fit/fit_problem.h"
#include "fit/fit_request.h"

namespace oreval::batch {

struct TFitSetup {
  TLoadOptions Load;
  std::string FromFitFile;                         // --from
  std::optional<std::pair<double, double>> Range;  // --range LO HI
  std::vector<double> PeakAngles;                  // --peak POS ...
  std::optional<int> ProfileType;                  // --profile: 1 Pearson VII, 2 Cauchy, 3 Gauss
  bool Symmetric = false, SameShape = false, Doublet = false;
  std::optional<int> Spacing;           // --spacing 1|2|5|10|20
  std::optional<TWeighting> Weighting;  // --weighting, over the settings file's
  bool Traditional = false;             // --traditional: FitUntilConverged 0
};

// Loads and prepares; false after an error line naming the file on err. The three steps it takes:
bool PrepareFit(Workspace& ws, HeadlessPlatform& platform, const TFitSetup& setup, std::ostream& err);
// the starting model of --from (nothing without it),
bool LoadStartingFit(Workspace& ws, HeadlessPlatform& platform, const TFitSetup& setup, std::ostream& err);
// the scan's load (LoadScanForBatch), then the range, peaks and model options over the loaded scan.
bool FinishFitSetup(Workspace& ws, HeadlessPlatform& platform, const TFitSetup& setup, std::ostream& err);

// A fit file loaded for a batch command; false after a line on err (not found, refused, or with needPeaks no
// fitted peaks).
bool LoadBatchFitFile(Workspace& ws, HeadlessPlatform& platform, const std::string& path, std::ostream& err,
                      bool needPeaks);

// The fit request the options make (run settings, range, peaks, model options).
TFitRequest RequestOf(const TFitSetup& setup);

// Reads the options shared by fit and series into setup; false after a usage message.
bool ReadFitSetup(const class TOptions& options, TFitSetup& setup, std::ostream& err);

// The runs' report (iterations per run, fit points, seconds, the last run's summary, the failure) and whether
// every run completed.
struct TFitOutcome : TFitRunReport {
  bool Completed = false;
};

// Runs the fit headless 1 + repeats times (the repeat question answered Yes that often).
TFitOutcome RunBatchFit(Workspace& ws, int repeats);

}  // namespace oreval::batch
