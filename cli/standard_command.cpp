// oreval-batch standard: the fitted peaks of fit files merged into the instrumental standard file.
#include <memory>
#include <ostream>

#include "analysis/standard_file.h"
#include "cli/commands.h"
#include "cli/fit_setup.h"
#include "cli/headless_platform.h"
#include "cli/options.h"
#include "core/file_io.h"
#include "fit/fit_file.h"

namespace oreval::batch {
namespace {

constexpr const char* kStandardHelp =
    "usage: oreval-batch standard FITFILE... [--file STDFILE]\n"
    "Merges the fitted peaks of each fit file (position, left and right half widths, left and right\n"
    "exponents) into the standard file STDFILE (default: oreval.std in the working directory, beside the\n"
    "settings file). Entries stay in increasing angle with one terminating entry, and any text after the\n"
    "terminating entry is kept; an entry within 0.01° of a new one is replaced, and each replacement is\n"
    "reported on standard error.\n";

// The five numbers of an entry on one line, in the order the help text lists them, for the
// replacement messages.
std::string EntryText(const TStandardLine& l) {
  return ExactText(l.Angle) + " " + ExactText(l.HalfWidthLeft) + " " + ExactText(l.HalfWidthRight) + " " +
         ExactText(l.ExponentLeft) + " " + ExactText(l.ExponentRight);
}

}  // namespace

int RunStandard(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--file", 1}}, {"--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kStandardHelp;
    return kExitOk;
  }
  if (options.Positional().empty()) {
    io.Err << kStandardHelp;
    return kExitUsage;
  }
  const std::string path = options.Value("--file").value_or(kStandardFileName);

  std::vector<TStandardLine> existing;
  std::string tail;
  if (FileExists(path)) {
    const auto text = ReadTextFile(path);
    if (!text) {
      io.Err << path << ": cannot be read\n";
      return kExitFailure;
    }
    const TStandardContent content = ReadStandardFile(*text);
    // Rewriting would drop whatever follows the first unreadable number.
    if (!content.Terminated) {
      io.Err << path << ": cannot be read up to its terminating entry (angle 0); not changed\n";
      return kExitFailure;
    }
    existing = content.Lines;
    tail = content.Tail;
  }

  std::vector<TStandardLine> added;
  for (const std::string& fitFile : options.Positional()) {
    auto ws = std::make_unique<Workspace>();
    HeadlessPlatform platform(io.Err);
    if (!LoadBatchFitFile(*ws, platform, fitFile, io.Err, true)) return kExitFailure;
    for (int i = 0; i < ws->Fit.PeakCount; ++i) {
      const TStandardLine line = StandardLineFromPeak(ws->Fit.Peaks[i]);
      if (line.Angle > 0)
        added.push_back(line);
      else
        io.Err << fitFile << ": peak " << i + 1 << " at " << ExactText(line.Angle)
               << " cannot be a standard entry; left out\n";
    }
  }

  const TStandardMerge merge = MergeStandardLines(existing, added, [&](const auto& old, const auto& replacement) {
    io.Err << path << ": entry " << EntryText(old) << " replaced by " << EntryText(replacement) << '\n';
    return true;
  });
  if (!WriteFileAtomically(path, StandardFileText(merge.Lines, tail))) {
    io.Err << path << ": cannot be written\n";
    return kExitFailure;
  }
  io.Out << path << ": " << merge.Lines.size() << " entries, " << merge.Added.size() << " added, "
         << merge.Replaced.size() << " replaced\n";
  return kExitOk;
}

}  // namespace oreval::batch
