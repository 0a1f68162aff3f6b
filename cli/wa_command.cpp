// oreval-batch wa: the Warren–Averbach analysis of the coefficient files of two to six orders of one reflection.
#include <algorithm>
#include <ostream>

#include "analysis/analysis_json.h"
#include "analysis/analysis_pages.h"
#include "analysis/multiple_line.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "core/file_io.h"

namespace oreval::batch {
namespace {

constexpr const char* kWaHelp =
    "usage: oreval-batch wa --order K=COEFFFILE --order K=COEFFFILE ... --step STEPFILE [--deriv-order D]\n"
    "         [--deriv-points P] [--first-order-angle A] [--wavelength L] [--out DIR] [--json]\n"
    "         [--page OUT.svg|.pdf|.png]\n"
    "Warren-Averbach analysis of the coefficient files that single-line analyses wrote for two to six orders\n"
    "K (1 to 6) of one reflection, all made with the same settings and standard. STEPFILE is a step file a\n"
    "single-line run of these orders wrote; the angle, order and wavelength it records give the spacing d1\n"
    "that the strain needs. For a step file written before the wavelength was recorded, --wavelength gives\n"
    "the mean wavelength in Å of the scans (none is assumed: without it the strain is not available); for\n"
    "one that holds only the column length, --first-order-angle gives the 2theta of the first order too.\n"
    "D and P are the degree and the half window of the smoothed second derivative (default 2 and 2). The\n"
    "mean strain is taken over the column lengths where every order carries coefficients above 0.001 of\n"
    "A(0) that still fall, leaving out lines whose ln A rises with the order. Writes afour.dat and NAME.siz\n"
    "(NAME from the first coefficient file) into DIR (created when missing; default: the current directory)\n"
    "and prints the result texts; --json prints Orders, Step, SizeCoefficients (SizeCoefficients[n] belongs\n"
    "to L = n*Step), StrainRms (L in Å and the dimensionless rms strain), MeanStrain, StrainMeanMaxL (the\n"
    "largest L of the mean), Wavelength, StrainAtMeanSize, SlopeSize, DistributionSize, Files and Notes;\n"
    "--page draws the analysis page (.svg, .pdf or .png).\n";

// "K=FILE" → order and file; empty on a malformed word.
std::optional<std::pair<int, std::string>> ParseOrder(const std::string& word) {
  // Splits at the first '=', so the file name may contain more of them: "2=a=b.dat" is order 2
  // with file "a=b.dat".
  const auto eq = word.find('=');
  if (eq == std::string::npos || eq + 1 == word.size()) return std::nullopt;
  const auto k = ParseInt(word.substr(0, eq));
  if (!k || *k < 1 || *k > kMaxOrders) return std::nullopt;
  return std::pair{*k, word.substr(eq + 1)};
}

// An angle or wavelength option: a positive number below the limit.
bool ReadPositive(const TOptions& options, const char* name, double limit, double& value, std::ostream& err) {
  const auto text = options.Value(name);
  if (!text) return true;
  const auto v = ParseNumber(*text);
  // Written as a negated range test so that a NaN, for which both comparisons are false, is
  // rejected as well.
  if (!v || !(*v > 0 && *v < limit)) {
    err << "oreval-batch: " << name << " takes a number above 0 and below " << limit << '\n';
    return false;
  }
  value = *v;
  return true;
}

}  // namespace

int RunWa(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--order", 1},
                    {"--step", 1},
                    {"--deriv-order", 1},
                    {"--deriv-points", 1},
                    {"--first-order-angle", 1},
                    {"--wavelength", 1},
                    {"--out", 1},
                    {"--page", 1}},
                   {"--json", "--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kWaHelp;
    return kExitOk;
  }
  TMultipleLineInputs in;
  for (const std::string& word : options.Values("--order")) {
    const auto order = ParseOrder(word);
    if (!order) {
      io.Err << "oreval-batch: --order takes K=COEFFFILE with K from 1 to 6, not '" << word << "'\n";
      return kExitUsage;
    }
    for (const auto& [k, file] : in.Orders) {
      if (k == order->first) {
        io.Err << "oreval-batch: order " << k << " is given twice\n";
        return kExitUsage;
      }
    }
    in.Orders.push_back(*order);
  }
  const auto step = options.Value("--step");
  if (in.Orders.size() < 2 || !step || !options.Positional().empty()) {
    if (in.Orders.size() < 2) io.Err << "oreval-batch: " << kMultipleLineOrdersMessage << '\n';
    io.Err << kWaHelp;
    return kExitUsage;
  }
  in.StepFile = *step;
  if (!ReadDerivativeOptions(options, in.DerivOrder, in.DerivPoints, io.Err) ||
      !ReadPositive(options, "--first-order-angle", 180, in.FirstOrderAngle, io.Err) ||
      !ReadPositive(options, "--wavelength", 100, in.Wavelength, io.Err))
    return kExitUsage;
  std::sort(in.Orders.begin(), in.Orders.end());
  in.Stem = NamePart(in.Orders.front().second);
  const std::optional<std::string> outDir = OutputFolder(options, io.Err);
  if (!outDir) return kExitFailure;

  const TMultipleLineResult result = RunMultipleLineAnalysis(in, *outDir);
  if (!result.Ok) {
    io.Err << "oreval-batch: wa: " << result.Error << '\n';
    return kExitFailure;
  }
  const bool json = options.Has("--json");
  if (json) {
    io.Out << WaJson(result);
  } else {
    const TMultipleLineTexts& t = result.Texts;
    for (const std::string* text : {&t.Distribution, &t.Slope, &t.Strain, &t.Orders, &t.Stem}) io.Out << *text << '\n';
  }
  for (const std::string& note : result.Notes) (json ? io.Err : io.Out) << note << '\n';
  if (const auto page = options.Value("--page")) {
    const PagePainter painter = [&](Surface& surface) { DrawMultipleLinePage(surface, result); };
    if (!WritePage(painter, *page, io.Err)) return kExitFailure;
  }
  return kExitOk;
}

}  // namespace oreval::batch
