// oreval-batch convert: a scan read by its reader and rewritten by one of the four writers, no load involved.
#include <sys/stat.h>

#include <ostream>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/scan_loading.h"
#include "core/file_io.h"
#include "core/startup.h"
#include "scanio/writers.h"

namespace oreval::batch {
namespace {

// Reads one scan and writes it in the format that --to selects, settling the output name in
// between. The refusals all come before the write, so a refused run leaves an existing output file
// as it was. Only the written path or requested help goes to Out; errors and warnings go to Err.
constexpr const char* kConvertHelp =
    "usage: oreval-batch convert SCAN --to raw|rd|asc|xda [-o OUT] [--force] [--format N] [--block K]\n"
    "       [--settings FILE]\n"
    "Writes SCAN as SIEMENS raw (RAW2), PHILIPS rd, two-column ASCII or XDA. OUT defaults to the scan's\n"
    "name with the new extension beside it. An existing file is replaced only with --force, and the\n"
    "scan being converted never. --block K converts the K-th scan, range or data route of a file holding\n"
    "several (default 1).\n";

// Compares device and inode instead of the path texts, so a link or another spelling of the same
// path is recognised. When either file does not exist the answer is false, which lets a new output
// name pass.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--to", 1}, {"-o", 1}, {"--format", 1}, {"--block", 1}, {"--settings", 1}}, {"--force", "--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kConvertHelp;
    return kExitOk;
  }
  const TScanWriter* target = FindScanWriter(options.Value("--to").value_or(""));
  if (options.Positional().size() != 1 || !target) {
    io.Err << kConvertHelp;
    return kExitUsage;
  }
  TLoadOptions load;
  load.Scan = options.Positional()[0];
  if (!ReadFormatOption(options, load, io.Err)) return kExitUsage;
  TSettings settings;
  const auto scan = ReadScanForBatch(load, settings, io.Err);
  if (!scan) return kExitFailure;

  std::string out;
  TScan named;
  named.Path = load.Scan;
  SplitPath(named);
  // An explicit -o wins, so a scan whose name yields no output name can still be converted.
  if (auto o = options.Value("-o")) {
    out = *o;
  } else if (auto name = ScanOutputName(named, target->Extension)) {
    out = *name;
  } else {
    io.Err << load.Scan << ": cannot build an output name from this scan's name; use -o\n";
    return kExitFailure;
  }
  // Tested apart from --force, which therefore cannot make the scan overwrite itself.
  if (SameFile(out, load.Scan)) {
    io.Err << out << ": is the scan being converted; choose another name with -o\n";
    return kExitFailure;
  }
  if (FileExists(out) && !options.Has("--force")) {
    io.Err << out << ": exists; use --force to replace it\n";
    return kExitFailure;
  }
  std::string problem;
  if (!WriteScan(*target, *scan, settings, out, &problem)) {
    io.Err << out << ": cannot be written\n";
    return kExitFailure;
  }
  // The file is already written at this point; a problem reported along with success only adds a
  // warning, and the status stays 0.
  if (!problem.empty()) io.Err << "warning: " << out << ": will not read back as the scan: " << problem << '\n';
  io.Out << out << '\n';
  return kExitOk;
}

}  // namespace oreval::batch
