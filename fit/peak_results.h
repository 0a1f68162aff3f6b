// Peak results: the parameter vector back into the peak table with areas and breadths, and the reports
// (results table for the clipboard, result lines appended to "oreval.dat" and written to "oreval.tmp").
#pragma once

#include <string>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kResultFileName = "oreval.dat";
inline constexpr const char* kFitTempFileName = "oreval.tmp";

// Writes Params into Peaks[0..PeakCount) with the derived results. An exponent of ½ or below (Γ(m − ½)
// undefined) or a width parameter that is not positive throws ArithmeticFault.
void ParamsToPeaks(Workspace& ws);

// The area of a half of height 1: ½·√(π/k)·Γ(m − ½)/Γ(m).
double HalfBreadth(double k, double m);

// One line per peak in use: Stem, then twelve %g values each after a tab, and a line end.
std::string ResultLines(const Workspace& ws);
// The clipboard text of the results window (CR LF line ends).
std::string ResultsTableText(const Workspace& ws);

bool CopyTextToClipboard(Platform& platform, const std::string& text);
void CopyResultsTable(const Workspace& ws, Platform& platform);

// Command 110: appends the result lines to "oreval.dat" in the scan's directory; a file that cannot be
// opened is silently skipped. Returns whether the lines were written.
bool CMSaveFitResult(const Workspace& ws, Platform& platform);
// Rewrites "oreval.tmp" in the given directory ("" for the working directory).
bool WriteFitTempFile(const Workspace& ws, const std::string& directory = "");

// Command 621: the results window at its normal size; command 620: the fit graphics window.
void CMShowResults(Platform& platform);
void CMShowFitGraphics(Workspace& ws, Platform& platform);

}  // namespace oreval
