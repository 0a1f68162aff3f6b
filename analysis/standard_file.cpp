// The standard file: search, reading, writing and merging of entries.
#include "analysis/standard_file.h"

namespace oreval {

std::string StandardFilePath(const Workspace& ws) { return ws.Settings.StartDir + kStandardFileName; }

TStandardSearch FindStandardLine(std::string_view, double) { return {}; }
std::vector<TStandardLine> ReadStandardLines(std::string_view) { return {}; }
std::string StandardFileText(std::span<const TStandardLine>) { return {}; }
TStandardLine StandardLineFromPeak(const TPeak& peak) {
  return {peak.Position, peak.WhmLeft, peak.WhmRight, peak.ExpoLeft, peak.ExpoRight};
}
TStandardMerge MergeStandardLines(std::span<const TStandardLine>, std::span<const TStandardLine>,
                                  const TReplaceQuestion&) {
  return {};
}

}  // namespace oreval
