// Batch fit preparation with the same code the mouse selection and the menus use.
#include "cli/fit_setup.h"

#include <algorithm>
#include <chrono>

#include "cli/commands.h"
#include "cli/options.h"
#include "fit/fit_driver.h"
#include "fit/fit_file.h"
#include "fit/fit_request.h"
#include "fit/profile_options.h"

namespace oreval::batch {

bool ReadFitSetup(const TOptions& options, TFitSetup& setup, std::ostream& err) {
  if (!ReadFormatOption(options, setup.Load, err)) return false;
  setup.FromFitFile = options.Value("--from").value_or("");
  const auto& range = options.Values("--range");
  if (range.size() >= 2) {
    const auto lo = ParseNumber(range[range.size() - 2]), hi = ParseNumber(range.back());
    if (!lo || !hi) {
      err << "oreval-batch: --range takes two angles LO HI\n";
      return false;
    }
    setup.Range = std::minmax(*lo, *hi);  // as two clicks on the plot, in either order
  }
  for (const std::string& p : options.Values("--peak")) {
    const auto angle = ParseNumber(p);
    if (!angle) {
      err << "oreval-batch: --peak takes an angle in degrees 2θ, not '" << p << "'\n";
      return false;
    }
    setup.PeakAngles.push_back(*angle);
  }
  if (auto profile = options.Value("--profile")) {
    const std::pair<const char*, int> kProfiles[] = {{"pearson7", 1}, {"cauchy", 2}, {"gauss", 3}};
    for (const auto& [name, type] : kProfiles)
      if (*profile == name) setup.ProfileType = type;
    if (!setup.ProfileType) {
      err << "oreval-batch: --profile is pearson7, cauchy or gauss\n";
      return false;
    }
  }
  if (auto spacing = options.Value("--spacing")) {
    const auto n = ParseInt(*spacing);
    if (!n || (*n != 1 && *n != 2 && *n != 5 && *n != 10 && *n != 20)) {
      err << "oreval-batch: --spacing is 1, 2, 5, 10 or 20\n";
      return false;
    }
    setup.Spacing = *n;
  }
  if (auto weighting = options.Value("--weighting")) {
    setup.Weighting = WeightingFromName(*weighting);
    if (!setup.Weighting) {
      err << "oreval-batch: --weighting is poisson, counts or unit\n";
      return false;
    }
  }
  setup.Traditional = options.Has("--traditional");
  setup.Symmetric = options.Has("--symmetric");
  setup.SameShape = options.Has("--same-shape");
  setup.Doublet = options.Has("--doublet");
  return true;
}

bool LoadBatchFitFile(Workspace& ws, HeadlessPlatform& platform, const std::string& path, std::ostream& err,
                      bool needPeaks) {
  const TFitLoadResult loaded = LoadFitFile(ws, platform, path);
  if (loaded == TFitLoadResult::Missing) {
    err << path << ": fit file not found\n";
    return false;
  }
  if (loaded == TFitLoadResult::Rejected) return false;  // the refusal is on err already
  if (needPeaks && ws.Fit.PeakCount < 1) {
    err << path << ": holds no fitted peaks\n";
    return false;
  }
  return true;
}

bool LoadStartingFit(Workspace& ws, HeadlessPlatform& platform, const TFitSetup& setup, std::ostream& err) {
  // The starting model comes first, as at start-up; the settings and the scan follow and win.
  return setup.FromFitFile.empty() || LoadBatchFitFile(ws, platform, setup.FromFitFile, err, false);
}

bool PrepareFit(Workspace& ws, HeadlessPlatform& platform, const TFitSetup& setup, std::ostream& err) {
  if (!LoadStartingFit(ws, platform, setup, err)) return false;
  TLoadOptions load = setup.Load;
  load.RetainParameters = !setup.FromFitFile.empty();
  if (!LoadScanForBatch(ws, platform, load, err)) return false;
  return FinishFitSetup(ws, platform, setup, err);
}

TFitRequest RequestOf(const TFitSetup& setup) {
  // The flags only switch a model option on; the rest of the request as the Python module makes it.
  TFitRequest request;
  request.Range = setup.Range;
  request.Peaks = setup.PeakAngles;
  request.Profile = setup.ProfileType;
  if (setup.Symmetric) request.Symmetric = true;
  if (setup.SameShape) request.SameShape = true;
  if (setup.Doublet) request.Doublet = true;
  request.Spacing = setup.Spacing;
  request.Weighting = setup.Weighting;
  if (setup.Traditional) request.UntilConverged = false;
  return request;
}

bool FinishFitSetup(Workspace& ws, HeadlessPlatform& platform, const TFitSetup& setup, std::ostream& err) {
  if (const std::string why = ApplyFitRequest(ws, platform, RequestOf(setup)); !why.empty()) {
    err << setup.Load.Scan << ": " << why << '\n';
    return false;
  }
  return true;
}

TFitOutcome RunBatchFit(Workspace& ws, int repeats) {
  TFitOutcome outcome;
  static_cast<TFitRunReport&>(outcome) = RunFitRepeatedly(ws, repeats);
  outcome.Completed = outcome.Failure.empty();
  return outcome;
}

}  // namespace oreval::batch
