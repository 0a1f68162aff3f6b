// oreval-batch fit: one scan fitted from clicked angles or a fit file, results printed and saved.
#include <cmath>
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "cli/fit_setup.h"
#include "cli/options.h"
#include "core/numtext.h"
#include "fit/fit_file.h"
#include "fit/fit_file_owner.h"
#include "fit/fit_json.h"
#include "fit/fit_problem.h"
#include "fit/peak_results.h"

namespace oreval::batch {
namespace {

constexpr const char* kFitHelp =
    "usage: oreval-batch fit SCAN [--format N] [--block K] --range LO HI (--peak POS ... | --from FITFILE)\n"
    "         [--profile pearson7|cauchy|gauss] [--symmetric] [--same-shape] [--doublet] [--spacing N]\n"
    "         [--repeat K] [--weighting poisson|counts|unit] [--traditional] [--no-save] [--force] [--json]\n"
    "         [--page OUT.svg|.pdf|.png] [--settings FILE]\n"
    "Fits split profiles and a cubic background to SCAN in the range LO..HI (degrees 2θ). Each --peak gives\n"
    "the angle of a starting peak, estimated as a click on the plot would; --from takes the starting model,\n"
    "its flags and its range (unless --range is given) from a fit file. --repeat K runs the fit K more\n"
    "times from the refined parameters. Prints the results table, appends the results to oreval.dat beside\n"
    "the scan (not with --no-save) and writes the .fit file beside the scan; a .fit file of another scan\n"
    "(demo.fit of demo.xy when fitting demo.xda) is replaced only with --force. --json prints every peak\n"
    "field with its standard uncertainty (null when held), the background, reliability, residual error,\n"
    "chi-square, iterations, fit points, seconds, the stop reason, evaluations, degrees of freedom and the\n"
    "weighting. A run goes on past MaxTotalIterations while it still improves (up to 20 times that, or five\n"
    "minutes), so one call reaches the minimum; --traditional (or FitUntilConverged=0 in the settings) keeps the\n"
    "traditional protocol exactly: the traditional start from each --peak and the run ended at\n"
    "MaxTotalIterations. --weighting: poisson σ = √|y + 0.001| (default), counts σ² = max(y, 1), unit σ = 1.\n";

}  // namespace

std::string FitJson(const Workspace& ws, const TFitOutcome& outcome) { return oreval::FitJson(ws, outcome); }

int RunFitCommand(const std::vector<std::string>& args, TStreams io) {
  TOptions options(
      {{"--format", 1},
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
      {"--symmetric", "--same-shape", "--doublet", "--traditional", "--no-save", "--force", "--json", "--help"});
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
  // The table does not say how the fit ended; a fit short of its minimum is named where the user looks.
  if (outcome.Summary.StopReason != TStopReason::Converged)
    io.Err << setup.Load.Scan << ": " << FitEndingText(outcome.Summary) << '\n';
  int status = kExitOk;
  if (!options.Has("--no-save")) {
    if (!CMSaveFitResult(*ws, platform)) {
      io.Err << ws->Scan.Dir << kResultFileName << ": cannot be written\n";
      status = kExitFailure;
    }
    if (const std::string conflict = FitFileConflict(*ws); !conflict.empty() && !options.Has("--force")) {
      io.Err << conflict << "; use --force to replace it\n";
      status = kExitFailure;
    } else if (SaveFitFileBesideScan(*ws).empty()) {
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
