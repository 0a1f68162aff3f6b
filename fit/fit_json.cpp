// The fit's JSON: one builder for the batch tool and the Python module, so both give the same keys and values.
#include "fit/fit_json.h"

#include "core/json_text.h"
#include "fit/peak_results.h"

namespace oreval {

std::string FitJson(const Workspace& ws, const TFitRunReport& outcome) {
  std::string j = "{\n  \"scan\": " + JsonString(ws.Scan.Path) + ",\n  \"peaks\": [";
  for (int i = 0; i < ws.Fit.PeakCount; ++i) {
    const TPeak& p = ws.Fit.Peaks[i];
    const std::pair<const char*, float> fields[] = {
        {"Position", p.Position}, {"Intensity", p.Intensity}, {"Area", p.Area},
        {"Fwhm", p.Fwhm},         {"WhmLeft", p.WhmLeft},     {"WhmRight", p.WhmRight},
        {"ExpoLeft", p.ExpoLeft}, {"ExpoRight", p.ExpoRight}, {"IntBreadth", p.IntBreadth},
        {"BetaLeft", p.BetaLeft}, {"BetaRight", p.BetaRight},
    };
    j += i ? ",\n    {" : "\n    {";
    for (std::size_t f = 0; f < std::size(fields); ++f)
      j += std::string(f ? ", \"" : "\"") + fields[f].first + "\": " + JsonNumber(fields[f].second);
    const std::pair<const char*, int> flags[] = {
        {"RefinePosition", p.RefinePosition}, {"RefineIntensity", p.RefineIntensity},
        {"RefineWhmLeft", p.RefineWhmLeft},   {"RefineWhmRight", p.RefineWhmRight},
        {"RefineExpoLeft", p.RefineExpoLeft}, {"RefineExpoRight", p.RefineExpoRight},
    };
    for (const auto& [name, value] : flags) j += std::string(", \"") + name + "\": " + std::to_string(value);
    // Standard uncertainties; null for a value the fit held.
    const TPeakUncertainty u = PeakUncertaintyOf(ws, i);
    const std::pair<const char*, double> errors[] = {
        {"PositionError", u.Position}, {"IntensityError", u.Intensity}, {"WhmLeftError", u.WhmLeft},
        {"WhmRightError", u.WhmRight}, {"ExpoLeftError", u.ExpoLeft},   {"ExpoRightError", u.ExpoRight},
        {"FwhmError", u.Fwhm},         {"AreaError", u.Area},           {"IntBreadthError", u.IntBreadth},
    };
    for (const auto& [name, value] : errors) j += std::string(", \"") + name + "\": " + JsonNumber(value);
    j += "}";
  }
  j += "\n  ],\n  \"Background\": [";
  for (int b = 0; b < 4; ++b) j += (b ? ", " : "") + JsonNumber(ws.Fit.Background[b]);
  j += "],\n  \"Reliability\": " + JsonNumber(ws.Fit.Results.Reliability) +
       ",\n  \"ResidualError\": " + JsonNumber(ws.Fit.Results.ResidualError) +
       ",\n  \"Chisq\": " + JsonNumber(ws.Fit.Results.Chisq) + ",\n  \"Iterations\": [";
  for (std::size_t r = 0; r < outcome.Iterations.size(); ++r)
    j += (r ? ", " : "") + std::to_string(outcome.Iterations[r]);
  j += "],\n  \"FitPoints\": " + std::to_string(outcome.FitPoints) +
       ",\n  \"Seconds\": " + JsonNumber(outcome.Seconds) +
       ",\n  \"StopReason\": " + JsonString(StopReasonText(outcome.Summary.StopReason)) +
       ",\n  \"Weighting\": " + JsonString(WeightingName(outcome.Summary.Weighting)) +
       ",\n  \"Evaluations\": " + std::to_string(outcome.Summary.Evaluations) +
       ",\n  \"DegreesOfFreedom\": " + std::to_string(outcome.Summary.DegreesOfFreedom()) + "\n}\n";
  return j;
}

}  // namespace oreval
