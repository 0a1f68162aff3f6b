// The scan plot page: frame, credit line, file name, grid, scan curve, optional derivative and peak markers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/workspace.h"
#include "display/surface.h"

namespace oreval {

// Savitzky–Golay filter coefficients for the derivative curve: returns c[0..np] with c[1..np] in
// wrap-around order (c[1] the centre, c[k + 1] offset −k, c[np − k + 1] offset +k); index 0 unused.
// The treatment layer provides it (display does not depend on treatment); an empty result skips the curve.
using TFilterCoefficients = std::function<std::vector<double>(int np, int nl, int nr, int ld, int m)>;

inline constexpr const char* kCreditLine = "Oreval! \u2014 line-profile analysis of X-ray powder diffraction scans";

// The thin lines that mark the fitting range across the data frame.
inline constexpr TColor kRangeLineColor{0, 150, 0};

// Draws the page of the loaded scan onto the surface, fitted with equal scales. The coefficient source
// is asked on every drawing, also while the derivative is hidden; without one no derivative is drawn.
void DrawScanPlot(Surface& surface, const Workspace& ws, const TFilterCoefficients& coefficients = {});

// Why these derivative settings cannot be filtered (empty when they can): the window must be 0 to 49
// points either side, the order at most the degree, the degree at most the window's 2n points.
std::string DerivativeSettingsProblem(int points, int degree, int order);

}  // namespace oreval
