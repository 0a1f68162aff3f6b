// oreval-batch line: the single-line size analysis of a fitted reflection against the standard file.
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "analysis/analysis_json.h"
#include "analysis/analysis_pages.h"
#include "analysis/single_line.h"
#include "cli/commands.h"
#include "cli/fit_setup.h"
#include "cli/options.h"
#include "fit/profile_model.h"

namespace oreval::batch {
namespace {

constexpr const char* kLineHelp =
    "usage: oreval-batch line SCAN --from FITFILE --standard STDFILE [--format N] [--block K]\n"
    "         [--settings FILE] [--cluster 1,2,...] [--order K] [--points 256|512|1024] [--interval 2.5|5|10|20]\n"
    "         [--deriv-order D] [--deriv-points P] [--out DIR] [--json] [--page OUT.svg|.pdf|.png]\n"
    "Loads SCAN and the fitted peaks of FITFILE (without fitting) and runs the single-line analysis of the\n"
    "cluster of peaks (default: peak 1) against the standard's shape from STDFILE (the nearest entry, or the two\n"
    "entries that bracket the peak interpolated when the nearest is more than 0.5° away; from the instrument model\n"
    "at the peak's angle when STDFILE holds one, see instrument). Defaults: 512 points, 5 Å,\n"
    "order 1, derivative order 2 with 2 points on each side. Writes a.cor, STEM.fK, STEM.a3 (step, angle,\n"
    "order and wavelength for wa) and STEM.sK into DIR (created when missing; default: the working\n"
    "directory) and prints the result texts; --json prints every number (null where a value is not available,\n"
    "with the reason among the warnings), the standard lines used (one, or two interpolated between), the last\n"
    "harmonic the deconvolution kept, the corrected profile's negative area, the conditioned coefficients of\n"
    "harmonics 0 … N/4, the files written and the warnings.\n";

// An option whose value must lie in a range; false after a usage message.
bool ReadRange(const TOptions& options, const char* name, int lo, int hi, int& field, std::ostream& err) {
  const auto text = options.Value(name);
  if (!text) return true;
  const auto v = ParseInt(*text);
  if (!v || *v < lo || *v > hi) {
    err << "oreval-batch: " << name << " takes a whole number from " << lo << " to " << hi << '\n';
    return false;
  }
  field = *v;
  return true;
}

// Peak numbers start at 1 and flags at 0, so 1,3 sets flags[0] and flags[2]. A number given twice
// has no further effect, and without the option peak 1 alone is chosen.
bool ReadCluster(const TOptions& options, std::array<bool, kMaxPeaks>& flags, std::ostream& err) {
  const std::string text = options.Value("--cluster").value_or("1");
  flags.fill(false);
  std::size_t at = 0;
  // The test includes at == text.size() so that the empty word after a trailing comma is still
  // checked: for "1," the second pass starts at 2, the end of the text.
  while (at <= text.size()) {
    const auto comma = text.find(',', at);
    const std::string word = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const auto k = ParseInt(word);
    if (!k || *k < 1 || *k > kMaxPeaks) {
      err << "oreval-batch: --cluster takes peak numbers 1 to " << kMaxPeaks << " separated by commas\n";
      return false;
    }
    flags[*k - 1] = true;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return true;
}

}  // namespace

int RunLine(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--format", 1},
                    {"--block", 1},
                    {"--settings", 1},
                    {"--from", 1},
                    {"--standard", 1},
                    {"--cluster", 1},
                    {"--order", 1},
                    {"--points", 1},
                    {"--interval", 1},
                    {"--deriv-order", 1},
                    {"--deriv-points", 1},
                    {"--out", 1},
                    {"--page", 1}},
                   {"--json", "--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kLineHelp;
    return kExitOk;
  }
  TFitSetup setup;
  if (options.Positional().size() != 1 || !options.Value("--from") || !options.Value("--standard") ||
      !ReadFormatOption(options, setup.Load, io.Err)) {
    io.Err << kLineHelp;
    return kExitUsage;
  }
  setup.Load.Scan = options.Positional()[0];
  setup.FromFitFile = *options.Value("--from");

  auto ws = std::make_unique<Workspace>();
  TLineAnalysisSettings& settings = ws->LineAnalysis;
  if (!ReadChoice(options, "--points", {256, 512, 1024}, settings.DataPoints, io.Err) ||
      !ReadChoice(options, "--interval", {2.5, 5, 10, 20}, settings.Interval, io.Err) ||
      !ReadRange(options, "--order", 0, 32767, settings.ReflectionOrder, io.Err) ||
      !ReadDerivativeOptions(options, settings.DerivOrder, settings.DerivPoints, io.Err))
    return kExitUsage;
  std::array<bool, kMaxPeaks> flags{};
  if (!ReadCluster(options, flags, io.Err)) return kExitUsage;

  const std::optional<std::string> outDir = OutputFolder(options, io.Err);
  if (!outDir) return kExitFailure;
  HeadlessPlatform platform(io.Err);
  if (!PrepareFit(*ws, platform, setup, io.Err)) return kExitFailure;
  PeaksToParams(*ws);
  ws->Fit.PeakFlags = flags;

  const TSingleLineResult result = RunSingleLineAnalysis(*ws, *options.Value("--standard"), *outDir);
  if (!result.Ok) {
    io.Err << setup.Load.Scan << ": " << result.Error << '\n';
    return kExitFailure;
  }
  if (options.Has("--json")) {
    io.Out << LineJson(result);
  } else {
    const TSingleLineTexts& t = result.Texts;
    for (const std::string* text : {&t.Variance, &t.IntegralBreadth, &t.LeftSide, &t.RightSide, &t.Distribution,
                                    &t.Slope, &t.Stem, &t.Standard, &t.SlopeRule, &t.Deconvolution})
      io.Out << *text << '\n';
    for (const std::string& w : result.Notes) io.Out << w << '\n';
  }
  if (auto page = options.Value("--page")) {
    if (!WritePage([&](Surface& surface) { DrawSingleLinePage(surface, result); }, *page, io.Err)) return kExitFailure;
  }
  return kExitOk;
}

}  // namespace oreval::batch
