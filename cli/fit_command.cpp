// oreval-batch fit: one scan fitted from clicked angles or a fit file, results printed and saved.
#include <cmath>
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "cli/fit_setup.h"
#include "cli/options.h"
#include "core/numtext.h"
#include "fit/fit_file.h"
#include "fit/fit_problem.h"
#include "fit/peak_results.h"

namespace oreval::batch {
namespace {

constexpr const char* kFitHelp =
    "usage: oreval-batch fit SCAN [--format N] [--block K] --range LO HI (--peak POS ... | --from FITFILE)\n"
    "         [--profile pearson7|cauchy|gauss] [--symmetric] [--same-shape] [--doublet] [--spacing N]\n"
    "         [--repeat K] [--weighting poisson|counts|unit] [--traditional] [--no-save] [--json]\n"
    "         [--page OUT.svg|.pdf|.png] [--settings FILE]\n"
    "Fits split profiles and a cubic background to SCAN in the range LO..HI (degrees 2θ). Each --peak gives\n"
    "the angle of a starting peak, estimated as a click on the plot would; --from takes the starting model,\n"
    "its flags and its range (unless --range is given) from a fit file. --repeat K runs the fit K more\n"
    "times from the refined parameters. Prints the results table, appends the results to oreval.dat beside\n"
    "the scan (not with --no-save) and writes the .fit file beside the scan. --json prints every peak\n"
    "field with its standard uncertainty (null when held), the background, reliability, residual error,\n"
    "chi-square, iterations, fit points, seconds, the stop reason, evaluations, degrees of freedom and the\n"
    "weighting. A run goes on past MaxTotalIterations while it still improves (up to 20 times that, or five\n"
    "minutes), so one call reaches the minimum; --traditional (or FitUntilConverged=0 in the settings) keeps the\n"
    "traditional protocol exactly: the traditional start from each --peak and the run ended at\n"
    "MaxTotalIterations. --weighting: poisson σ = √|y + 0.001| (default), counts σ² = max(y, 1), unit σ = 1.\n";

}  // namespace

// JSON text of one number: shortest exact text; non-finite values become null.
std::string JsonNumber(double v) { return std::isfinite(v) ? ExactText(v) : "null"; }
std::string JsonNumber(float v) { return std::isfinite(v) ? ExactText(v) : "null"; }
std::string JsonNumber(std::optional<double> v) { return v ? JsonNumber(*v) : "null"; }

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += CFormat("\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string FitJson(const Workspace& ws, const TFitOutcome& outcome) {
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
  j += "],\n  \"Reliability\": " + JsonNumber(ws.Fit.Reliability) +
       ",\n  \"ResidualError\": " + JsonNumber(ws.Fit.ResidualError) + ",\n  \"Chisq\": " + JsonNumber(ws.Fit.Chisq) +
       ",\n  \"Iterations\": [";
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

int RunFitCommand(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--format", 1},
                    {"--block", 1},
                    {"--settings", 1},
                    {"--range", 2},
                    {"--peak", 1},
                    {"--from", 1},
                    {"--profile", 1},
                    {"--spacing", 1},
                    {"--repeat", 1},
                    {"--weighting", 1},
                    {"--page", 1}},
                   {"--symmetric", "--same-shape", "--doublet", "--traditional", "--no-save", "--json", "--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kFitHelp;
    return kExitOk;
  }
  TFitSetup setup;
  if (options.Positional().size() != 1 || !ReadFitSetup(options, setup, io.Err)) {
    io.Err << kFitHelp;
    return kExitUsage;
  }
  setup.Load.Scan = options.Positional()[0];
  if (setup.FromFitFile.empty() && (!setup.Range || setup.PeakAngles.empty())) {
    io.Err << "oreval-batch: fit needs --range LO HI and --peak angles, or --from FITFILE\n";
    return kExitUsage;
  }
  int repeats = 0;
  if (auto r = options.Value("--repeat")) {
    const auto k = ParseInt(*r);
    if (!k || *k < 0) {
      io.Err << "oreval-batch: --repeat takes a count of 0 or more\n";
      return kExitUsage;
    }
    repeats = *k;
  }

  auto ws = std::make_unique<Workspace>();
  HeadlessPlatform platform(io.Err);
  if (!PrepareFit(*ws, platform, setup, io.Err)) return kExitFailure;
  const TFitOutcome outcome = RunBatchFit(*ws, repeats);
  if (!outcome.Completed) {
    io.Err << setup.Load.Scan << ": " << outcome.Failure << '\n';
    return kExitFailure;
  }
  if (options.Has("--json"))
    io.Out << FitJson(*ws, outcome);
  else
    io.Out << ResultsTableText(*ws);
  int status = kExitOk;
  if (!options.Has("--no-save")) {
    if (!CMSaveFitResult(*ws, platform)) {
      io.Err << ws->Scan.Dir << kResultFileName << ": cannot be written\n";
      status = kExitFailure;
    }
    if (SaveFitFileBesideScan(*ws).empty()) {
      io.Err << ws->Scan.Dir << ws->Scan.Stem << ".fit: cannot be written\n";
      status = kExitFailure;
    }
  }
  if (auto page = options.Value("--page")) {
    if (!WriteFitPage(*ws, *page, io.Err)) status = kExitFailure;
  }
  return status;
}

}  // namespace oreval::batch
