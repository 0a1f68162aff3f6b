// The numerical results page: title, date, file, the peak table with its grid, background and quality lines,
// and the standard uncertainties of the last fit while the peak table holds its values.
#pragma once

#include <ctime>

#include "core/version.h"
#include "core/workspace.h"
#include "display/surface.h"

namespace oreval {

inline constexpr const char* kNoFitFiguresText =
    "Reliability \u2014   Residual error \u2014   (restored fit without its figures: fit again to compute them)";

// The page is laid out in tenths of a millimetre on an A4 sheet, origin at the top left; the layout's own
// coordinates grow upwards, so a layout y of −340 is drawn 34 mm down the page.
inline constexpr double kResultsPageWidth = 2100;
inline constexpr double kResultsPageHeight = 2970;
inline constexpr const char* kResultsTitle = "Oreval! " OREVAL_VERSION "  \u2014  \u00a9 the Oreval authors";

void DrawResultsPage(Surface& surface, const Workspace& ws, const std::tm& now);
// With the current local time.
void DrawResultsPage(Surface& surface, const Workspace& ws);

// A cell of the uncertainty table: "±" and the σ to two significant digits, in exponent form where the fixed
// form would be longer than the value columns' texts (a σ of 1.2e-07), so the table keeps a readable font.
std::string SigmaCellText(double sigma);

}  // namespace oreval
