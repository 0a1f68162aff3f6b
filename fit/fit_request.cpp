// Applying a front end's fit request and running it.
#include "fit/fit_request.h"

#include <algorithm>
#include <chrono>

#include "core/json_text.h"
#include "fit/fit_driver.h"
#include "fit/peak_start.h"
#include "fit/profile_options.h"

namespace oreval {

std::string ApplyFitRequest(Workspace& ws, Platform& platform, const TFitRequest& request) {
  TSettings& s = ws.Settings;
  if (request.Iterations) s.Iterations = *request.Iterations;
  if (request.MaxTotalIterations) s.MaxTotalIterations = *request.MaxTotalIterations;
  if (request.Convergence) s.Convergence = *request.Convergence;
  if (request.MinimumPearsonExponent) s.MinimumPearsonExponent = *request.MinimumPearsonExponent;
  if (request.Weighting) s.Weighting = *request.Weighting;
  if (request.UntilConverged) s.FitUntilConverged = *request.UntilConverged;

  if (request.Range) {
    ws.Fit.FitLow = static_cast<float>(std::min(request.Range->first, request.Range->second));
    ws.Fit.FitHigh = static_cast<float>(std::max(request.Range->first, request.Range->second));
  }
  if (ws.Fit.FitHigh < ws.Fit.FitLow) std::swap(ws.Fit.FitLow, ws.Fit.FitHigh);
  ws.Fit.NoRange = false;

  if (!request.Peaks.empty()) {
    if (request.Peaks.size() > static_cast<std::size_t>(kMaxPeaks))
      return "at most " + std::to_string(kMaxPeaks) + " peaks can be fitted";
    ws.Fit.PeakCount = 0;
    for (double angle : request.Peaks) {
      if (!(angle >= ws.State.DispXMin && angle <= ws.State.DispXMax))
        return "peak " + ExactText(angle) + " lies outside the scan";
      AddPickedPeak(ws, angle);
    }
  }
  if (ws.Fit.PeakCount <= 0) return "no peaks to fit; give peak angles or a starting fit";

  if (request.Profile == 1) CMPearson7(ws, platform);
  if (request.Profile == 2) CMCauchy(ws, platform);
  if (request.Profile == 3) CMGauss(ws, platform);
  // The menu commands toggle; each runs only where the model differs from what is asked.
  if (request.Symmetric && *request.Symmetric != ws.Fit.Symmetric) CMAsymmetric(ws, platform);
  if (request.SameShape && *request.SameShape != ws.Fit.SameShape) CMSameShape(ws, platform, {});
  if (request.Doublet && *request.Doublet != ws.Fit.SeparateAlpha2) CMSeparateAlpha2(ws, platform);
  if (request.Spacing) ws.Fit.DataSpacing = *request.Spacing;

  // The fit takes the points inside the range, wherever it reaches; it needs at least one per free parameter.
  const int points = FitPointCount(ws), free = FreeParameterCount(ws);
  if (points < free)
    return "the fitting range " + ExactText(ws.Fit.FitLow) + " to " + ExactText(ws.Fit.FitHigh) + " holds " +
           std::to_string(points) + " fit points, fewer than the " + std::to_string(free) + " free parameters";
  return {};
}

TFitRunReport RunFitRepeatedly(Workspace& ws, int repeats) {
  TFitRunReport report;
  TFitReporter quiet;
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run <= repeats; ++run) {
    const TFitStatus status = FitHeadless(ws, quiet, nullptr, &report.Summary);
    if (status != TFitStatus::Completed) {
      report.Failure =
          status == TFitStatus::NoPeaks ? "no peaks selected"
          : status == TFitStatus::ArithmeticFault
              ? "the fit met a floating-point error (" + report.Summary.FaultCause + "); check the starting model"
              : "too little memory for the fit";
      break;
    }
    report.Iterations.push_back(ws.Fit.Results.TotalIterations);
  }
  report.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.FitPoints = FitPointCount(ws);
  return report;
}

}  // namespace oreval
