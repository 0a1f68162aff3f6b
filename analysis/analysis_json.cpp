// The analyses' JSON: one builder for the batch tool and the Python module, so both give the same keys and values.
#include "analysis/analysis_json.h"

#include <algorithm>

#include "core/json_text.h"

namespace oreval {

std::string LineJson(const TSingleLineResult& r) {
  const std::pair<const char*, std::optional<double>> numbers[] = {
      {"StandardAngle", r.Standard.Angle},
      {"FirstAngle", r.FirstAngle},
      {"LastAngle", r.LastAngle},
      {"Step", r.M},
      {"VarianceSize", r.VarianceSize},
      {"IntegralBreadth", r.IntegralBreadth},
      {"IntegralBreadthSize", r.IntegralBreadthSize},
      {"LeftSize", r.LeftSize},
      {"LeftDistortion", r.LeftDistortion},
      {"RightSize", r.RightSize},
      {"RightDistortion", r.RightDistortion},
      {"DistributionSize", r.DistributionSize},
      {"SlopeSize", r.SlopeSize},
  };
  std::string j = "{\n  \"MainPeak\": " + std::to_string(r.MainPeak);
  for (const auto& [name, value] : numbers) j += ",\n  \"" + std::string(name) + "\": " + JsonNumber(value);
  j += ",\n  \"StandardLines\": [";
  for (std::size_t i = 0; i < r.StandardLines.size(); ++i) j += (i ? ", " : "") + JsonNumber(r.StandardLines[i].Angle);
  // The last harmonic the deconvolution kept (N/2 when it kept every one).
  j += "],\n  \"LastHarmonic\": " + std::to_string(std::min(r.Cutoff, r.N / 2 + 1) - 1);
  j += ",\n  \"NegativeArea\": " + JsonNumber(r.NegativeArea);
  j += ",\n  \"Coefficients\": [";
  for (int k = 1; k <= r.N / 4 + 1; ++k) j += (k > 1 ? ", " : "") + JsonNumber(r.Coefficients[k]);
  j += "],\n  \"Files\": [";
  for (std::size_t i = 0; i < r.Files.size(); ++i) j += (i ? ", " : "") + JsonString(r.Files[i]);
  j += "],\n  \"Warnings\": [";
  for (std::size_t i = 0; i < r.Notes.size(); ++i) j += (i ? ", " : "") + JsonString(r.Notes[i]);
  return j + "]\n}\n";
}

std::string WaJson(const TMultipleLineResult& r) {
  // Lines 1 … N'/4 + 1 carry coefficients: harmonics 0 … N'/4.
  const int carried = std::min(r.N / 4 + 1, r.LineCount);
  std::string j = "{\n  \"Orders\": [";
  for (std::size_t i = 0; i < r.Orders.size(); ++i) j += (i ? ", " : "") + std::to_string(r.Orders[i]);
  j += "],\n  \"Step\": " + JsonNumber(r.M) + ",\n  \"SizeCoefficients\": [";
  for (int line = 1; line <= carried; ++line)
    j += (line > 1 ? ", " : "") + JsonNumber(r.SizeCoefficients[static_cast<std::size_t>(line)]);
  j += "],\n  \"StrainRms\": [";
  for (int line = 2; line <= carried; ++line)
    j += std::string(line > 2 ? ",\n    " : "\n    ") + "{\"L\": " + JsonNumber((line - 1) * r.M) +
         ", \"Value\": " + JsonNumber(r.StrainRms[static_cast<std::size_t>(line)]) + "}";
  const std::optional<double> meanMaxL = r.MeanStrain ? std::optional<double>((r.StrainLines - 1) * r.M) : std::nullopt;
  j += "\n  ],\n  \"MeanStrain\": " + JsonNumber(r.MeanStrain) + ",\n  \"StrainMeanMaxL\": " + JsonNumber(meanMaxL) +
       ",\n  \"Wavelength\": " + JsonNumber(r.Wavelength) +
       ",\n  \"StrainAtMeanSize\": " + JsonNumber(r.StrainAtMeanSize) +
       ",\n  \"SlopeSize\": " + JsonNumber(r.SlopeSize) +
       ",\n  \"DistributionSize\": " + JsonNumber(r.DistributionSize) + ",\n  \"Files\": [";
  for (std::size_t i = 0; i < r.Files.size(); ++i) j += (i ? ", " : "") + JsonString(r.Files[i]);
  j += "],\n  \"Notes\": [";
  for (std::size_t i = 0; i < r.Notes.size(); ++i) j += (i ? ", " : "") + JsonString(r.Notes[i]);
  return j + "]\n}\n";
}

}  // namespace oreval
