// oreval-batch info: what a scan file holds, as the load driver reads it.
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/scan_loading.h"
#include "core/file_io.h"
#include "scanio/format_table.h"

namespace oreval::batch {

namespace {

constexpr const char* kInfoHelp =
    "usage: oreval-batch info SCAN [--format N] [--block K] [--points] [--settings FILE]\n"
    "Loads SCAN with format code N (default: the format its content shows, else by extension where only\n"
    "one format uses it, else the settings' FileFormat) and prints Count, FirstAngle, LastAngle, Step and\n"
    "the wavelengths, and Blocks: how many scans, ranges, data routes or frames the file holds.\n"
    "  --block K         load the K-th of them (default 1)\n"
    "  --points          also print every loaded point as angle<TAB>intensity, in index order\n"
    "  --settings FILE   read the settings from FILE instead of ./oreval.ini (never written)\n";

}  // namespace

// Parses --format N shared by the loading subcommands; false after a usage message.
bool ReadFormatOption(const TOptions& options, TLoadOptions& load, std::ostream& err) {
  if (auto f = options.Value("--format")) {
    const auto code = ParseInt(*f);
    if (!code || !FindScanFormat(*code)) {
      err << "oreval-batch: --format takes a format code from 1 to " << LastFormatCode() << '\n';
      return false;
    }
    load.Format = *code;
  }
  if (auto b = options.Value("--block")) {
    const auto block = ParseInt(*b);
    if (!block || *block < 1) {
      err << "oreval-batch: --block takes a block number from 1\n";
      return false;
    }
    load.Block = *block - 1;
  }
  load.SettingsFile = options.Value("--settings").value_or("");
  return true;
}

int RunInfo(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--format", 1}, {"--block", 1}, {"--settings", 1}}, {"--points", "--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kInfoHelp << "format codes:\n";
    // From the format table, so a new format shows here with its row.
    for (const TFormatDescriptor& f : ScanFormats()) io.Out << "  " << f.Code << "\t" << f.Name << '\n';
    return kExitOk;
  }
  if (options.Positional().size() != 1) {
    io.Err << kInfoHelp;
    return kExitUsage;
  }
  TLoadOptions load;
  load.Scan = options.Positional()[0];
  if (!ReadFormatOption(options, load, io.Err)) return kExitUsage;
  auto ws = std::make_unique<Workspace>();
  HeadlessPlatform platform(io.Err);
  if (!LoadScanForBatch(*ws, platform, load, io.Err)) return kExitFailure;
  const TScan& s = ws->Scan;
  const TFormatDescriptor* format = FindScanFormat(s.FileFormat);
  // The load keeps no block count; the reader gives it again from the bytes just loaded.
  int blocks = 1;
  if (const auto bytes = ReadWholeFile(load.Scan)) {
    const TReadResult again = format->Reader(*bytes, {s.FirstAngle, s.LastAngle, s.Step, load.Block});
    if (again.Scan) blocks = again.Scan->Blocks;
  }
  io.Out << "File\t" << s.Path << "\nFormat\t" << s.FileFormat << " (" << format->Name << ")\nCount\t" << s.Count
         << "\nFirstAngle\t" << ExactText(s.FirstAngle) << "\nLastAngle\t" << ExactText(s.LastAngle) << "\nStep\t"
         << ExactText(s.Step) << "\nLambda1\t" << ExactText(s.Lambda1) << "\nLambda2\t" << ExactText(s.Lambda2)
         << "\nLambda2Lambda1\t" << ExactText(s.Lambda2Lambda1) << "\nLambdaMean\t" << ExactText(s.LambdaMean)
         << "\nBlocks\t" << blocks << '\n';
  if (options.Has("--points")) {
    const TPointRange points = ScanPoints(s);
    for (int i = points.First; i < points.End; ++i)
      io.Out << ExactText(s.Angles[i]) << '\t' << ExactText(s.Intensities[i]) << '\n';
  }
  return kExitOk;
}

}  // namespace oreval::batch
