// The single-line analysis.
#include "analysis/single_line.h"

namespace oreval {

TSingleLineResult ComputeSingleLineAnalysis(const Workspace&, std::string_view) {
  TSingleLineResult r;
  r.Error = "not available yet";
  return r;
}
bool WriteSingleLineFiles(const Workspace&, TSingleLineResult&, const std::string&) { return false; }
TSingleLineResult RunSingleLineAnalysis(const Workspace& ws, const std::string&, const std::string&) {
  return ComputeSingleLineAnalysis(ws, {});
}

}  // namespace oreval
