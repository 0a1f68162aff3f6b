// The analysis pages.
#include "analysis/analysis_pages.h"

namespace oreval {

void DrawSingleLinePage(Surface&, const TSingleLineResult&, bool) {}
void DrawMultipleLinePage(Surface&, const TMultipleLineResult&, bool) {}

}  // namespace oreval
