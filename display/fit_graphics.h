// The fit page: measured scan over the fitting range, every fitted peak, total model, background, difference.
#pragma once

#include "core/workspace.h"
#include "display/surface.h"

namespace oreval {

// Scales and grid steps of the fit page, derived at every drawing from the fitting range and the main
// plot's intensity range. A range that is empty, reversed or not finite is replaced by one unit from its
// lower end, so the scales stay finite and the grid loops end.
struct TFitDisplayValues {
  float XMin = 0;    // degrees 2θ at the left edge of the data area (FitLow)
  float YMin = 0;    // counts at the bottom (DispYMin)
  float XScale = 1;  // plot units per degree
  float YScale = 1;  // plot units per count
  float XStep = 1;   // degrees between x grid lines
  float YStep = 1;   // counts between y grid lines
};

TFitDisplayValues FitDisplayValues(const Workspace& ws);

// The grid step of a range: 1, 2 or 5 × 10^k, at least five steps in the range (RoundTickStep).
float FitGridStep(float range);

// Colours of the fit curves by table entry 1..12: peak p uses entry p, the total model entry n + 1 and the
// difference entry n + 2 for n peaks. Entries 11 and 12 (the total with ten peaks, the difference with nine
// or ten) are black like the other entries above 3.
TColor FitCurveColor(int entry);

// The fit graphics window draws only while it is shown and a scan is loaded.
bool FitGraphicsVisible(const Workspace& ws);

// Draws the fit page with the fitted parameter vector Params, fitted with equal scales into the surface.
void DrawFitGraphics(Surface& surface, const Workspace& ws);

}  // namespace oreval
