// Subcommand dispatch and the options shared by the subcommands.
#include "cli/batch.h"

#include <functional>
#include <map>
#include <ostream>

#include "cli/commands.h"

namespace oreval::batch {
namespace {

// Finds the subcommand named by the first word and returns its exit status unchanged. One table
// serves both the lookup and the usage text, so an entry added there can be called and is listed
// at once.
struct TSubcommand {
  const char* Name;
  const char* Summary;
  int (*Run)(const std::vector<std::string>& args, TStreams io);
};

const TSubcommand kSubcommands[] = {
    {"info", "print what a scan file holds", &RunInfo},
    {"convert", "write a scan as SIEMENS raw, PHILIPS rd, ASCII or XDA", &RunConvert},
    {"fit", "fit one scan and print, save and draw the results", &RunFitCommand},
    {"series", "fit many scans from one starting model, one table", &RunSeries},
    {"merge", "join the tables of the shards of one series", &RunMerge},
    {"standard", "merge the fitted peaks of fit files into the standard file", &RunStandard},
    {"line", "single-line size analysis of a fitted reflection", &RunLine},
    {"demo", "load the sample scan and show what the program does with it", &RunDemo},
    {"wa", "Warren-Averbach analysis of the coefficient files of several orders", &RunWa},
    {"instrument", "instrument function (Caglioti U, V, W) from a fitted standard pattern", &RunInstrument},
    {"report", "size and strain by every method from the same fits, side by side", &RunReport},
};

void PrintUsage(std::ostream& os) {
  os << "usage: oreval-batch <command> [options]   (oreval-batch <command> --help for details)\n\ncommands:\n";
  for (const auto& s : kSubcommands)
    os << "  " << s.Name << std::string(12 - std::string(s.Name).size(), ' ') << s.Summary << '\n';
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, TStreams io) {
  if (args.empty()) {
    PrintUsage(io.Err);
    return kExitUsage;
  }
  // Help that was asked for goes to Out with status 0; the same text after a missing or unknown
  // command goes to Err with status 2.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintUsage(io.Out);
    return kExitOk;
  }
  // The command word is dropped, so {"info", "a.xy"} reaches RunInfo as {"a.xy"}.
  for (const auto& s : kSubcommands)
    if (args[0] == s.Name) return s.Run(std::vector<std::string>(args.begin() + 1, args.end()), io);
  io.Err << "oreval-batch: unknown command '" << args[0] << "'\n";
  PrintUsage(io.Err);
  return kExitUsage;
}

}  // namespace oreval::batch
