// The multiple-line Warren–Averbach analysis.
#include "analysis/multiple_line.h"

namespace oreval {

void FitStraightLine(const std::vector<double>&, const std::vector<double>&, int, float& b, float& a) { b = a = 0; }
TMultipleLineInputs MultipleLineInputs(const Workspace&) { return {}; }
TMultipleLineResult RunMultipleLineAnalysis(const TMultipleLineInputs&, const std::string&) {
  TMultipleLineResult r;
  r.Error = "not available yet";
  return r;
}

}  // namespace oreval
