// The pages of the two analysis windows: three panels and the result texts on a 1920 × 1440 canvas.
#pragma once

#include "analysis/multiple_line.h"
#include "analysis/single_line.h"
#include "display/surface.h"

namespace oreval {

inline constexpr double kAnalysisPageWidth = 1920;
inline constexpr double kAnalysisPageHeight = 1440;

// The page frame and the three panel frames are drawn on every output; every curve stays inside its panel.
// A result that is not Ok shows its Error on the page instead of the panels' contents.
void DrawSingleLinePage(Surface& surface, const TSingleLineResult& result);
void DrawMultipleLinePage(Surface& surface, const TMultipleLineResult& result);

}  // namespace oreval
