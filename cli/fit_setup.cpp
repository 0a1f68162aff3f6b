// Batch fit preparation with the same code the mouse selection and the menus use.
#include "cli/fit_setup.h"

#include <algorithm>
#include <chrono>

#include "cli/commands.h"
#include "cli/options.h"
#include "fit/fit_driver.h"
#include "fit/fit_file.h"
#include "fit/peak_start.h"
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

bool LoadStartingFit(Workspace& ws, HeadlessPlatform& platform, const TFitSetup& setup, std::ostream& err) {
  if (!setup.FromFitFile.empty()) {
    // The starting model comes first, as at start-up; the settings and the scan follow and win.
    const TFitLoadResult loaded = LoadFitFile(ws, platform, setup.FromFitFile);
    if (loaded == TFitLoadResult::Missing) {
      err << setup.FromFitFile << ": fit file not found\n";
      return false;
    }
    if (loaded == TFitLoadResult::Rejected) return false;
  }
  return true;
}

bool PrepareFit(Workspace& ws, HeadlessPlatform& platform, const TFitSetup& setup, std::ostream& err) {
  if (!LoadStartingFit(ws, platform, setup, err)) return false;
  TLoadOptions load = setup.Load;
  load.RetainParameters = !setup.FromFitFile.empty();
  if (!LoadScanForBatch(ws, platform, load, err)) return false;
  return FinishFitSetup(ws, platform, setup, err);
}

bool FinishFitSetup(Workspace& ws, HeadlessPlatform& platform, const TFitSetup& setup, std::ostream& err) {
  // After the settings file, before the peaks: the start from a click follows the protocol.
  if (setup.Weighting) ws.Settings.Weighting = *setup.Weighting;
  if (setup.Traditional) ws.Settings.FitUntilConverged = false;

  if (setup.Range) {
    ws.Fit.FitLow = static_cast<float>(setup.Range->first);
    ws.Fit.FitHigh = static_cast<float>(setup.Range->second);
  }
  if (ws.Fit.FitHigh < ws.Fit.FitLow) std::swap(ws.Fit.FitLow, ws.Fit.FitHigh);
  ws.Fit.NoRange = false;

  if (!setup.PeakAngles.empty()) {
    if (setup.PeakAngles.size() > static_cast<std::size_t>(kMaxPeaks)) {
      err << setup.Load.Scan << ": at most " << kMaxPeaks << " peaks can be fitted\n";
      return false;
    }
    ws.Fit.PeakCount = 0;
    for (double angle : setup.PeakAngles) {
      if (angle < ws.State.DispXMin || angle > ws.State.DispXMax) {
        err << setup.Load.Scan << ": peak " << angle << " lies outside the scan\n";
        return false;
      }
      AddPickedPeak(ws, angle);  // the same estimate as a click on the plot at this angle
    }
  }
  if (ws.Fit.PeakCount <= 0) {
    err << setup.Load.Scan << ": no peaks to fit; give --peak angles or --from a fit file\n";
    return false;
  }

  if (setup.ProfileType == 1) CMPearson7(ws, platform);
  if (setup.ProfileType == 2) CMCauchy(ws, platform);
  if (setup.ProfileType == 3) CMGauss(ws, platform);
  if (setup.Symmetric && !ws.Fit.Symmetric) CMAsymmetric(ws, platform);
  if (setup.SameShape && !ws.Fit.SameShape) CMSameShape(ws, platform, {});
  if (setup.Doublet && !ws.Fit.SeparateAlpha2) CMSeparateAlpha2(ws, platform);
  if (setup.Spacing) ws.Fit.DataSpacing = *setup.Spacing;

  // The fit takes the points inside the range, wherever it reaches; it needs at least one per free parameter.
  const int points = FitPointCount(ws), free = FreeParameterCount(ws);
  if (points < free) {
    err << setup.Load.Scan << ": the fitting range " << ExactText(ws.Fit.FitLow) << " to " << ExactText(ws.Fit.FitHigh)
        << " holds " << points << " fit points, fewer than the " << free << " free parameters\n";
    return false;
  }
  return true;
}

TFitOutcome RunBatchFit(Workspace& ws, int repeats) {
  TFitOutcome outcome;
  TFitReporter quiet;
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run <= repeats; ++run) {
    const TFitHeadlessStatus status = FitHeadless(ws, quiet, nullptr, &outcome.Summary);
    if (status != TFitHeadlessStatus::Completed) {
      outcome.Failure =
          status == TFitHeadlessStatus::NoPeaks ? "no peaks selected"
          : status == TFitHeadlessStatus::ArithmeticFault
              ? "the fit met a floating-point error (" + outcome.Summary.FaultCause + "); check the starting model"
              : "too little memory for the fit";
      break;
    }
    outcome.Iterations.push_back(ws.Fit.TotalIterations);
  }
  outcome.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.Completed = outcome.Failure.empty();
  outcome.FitPoints = FitPointCount(ws);
  return outcome;
}

}  // namespace oreval::batch
