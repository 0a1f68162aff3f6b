// Mouse interaction with the scan plot: fitting range (clicks put in order), peak picking (starting values from
// fit/peak_start.h at the clicked angle), zoom, status readout.
// Positions are page units of the scan plot (1920 × 1440); the window maps its pixels there through the
// inverse of the page mapping it paints with.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/platform.h"
#include "core/workspace.h"
#include "display/surface.h"

namespace oreval {

// A zoom drag no wider than this (page units, about 15 pixels of a full-screen plot) changes nothing.
inline constexpr double kZoomMinWidth = 15;

inline constexpr const char* kRangeTooLargeText = "Fitting Range is larger than the scan!\nTry again! <F8>";
inline constexpr const char* kNoRangeText = "No range defined for fit\nUse <F8>!";
inline constexpr const char* kTooManyPeaksText =
    "No more than 10 peaks can be fitted!\nPress the right button to end the selection.";

// What a left button press started.
enum class TLeftAction { PeakAdded, PeakRefused, RangeStarted, RangeEnded, BeginZoom };

// The housekeeping every left press starts with: fit graphics tucked away, side windows hidden.
void RestoreMainView(Workspace& ws, Platform& platform);

// Left button pressed at a page position (after RestoreMainView). BeginZoom asks the caller to drag a
// rubber band and call FinishZoom at the release.
TLeftAction LeftButtonDown(Workspace& ws, Platform& platform, TPoint at);
// The release of a zoom drag from p0 to p1; a drag at most minWidth wide changes nothing.
// True when the display range was narrowed.
bool FinishZoom(Workspace& ws, Platform& platform, TPoint p0, TPoint p1, double minWidth = kZoomMinWidth);
// Right button: ends a range or peak selection, otherwise undoes the zoom (command 611).
void RightButtonDown(Workspace& ws, Platform& platform);

void CMRangeByMouse(Workspace& ws, Platform& platform);  // 204
void CMSelectPeaks(Workspace& ws, Platform& platform);   // 203

// The fields of the "VONBIS" range dialog as typed: the two ends of the fitting range in degrees 2θ.
struct TRangeFields {
  std::string From, To;
};
TRangeFields RangeDialogFields(const Workspace& ws);
// Runs the dialog with the fields shown on opening; the fields at OK, or nothing when closed otherwise.
using TRangeDialogRunner = std::function<std::optional<TRangeFields>(const TRangeFields&)>;
void CMRangeByInput(Workspace& ws, Platform& platform, const TRangeDialogRunner& run);  // 201

// The status line's readout for the pointer at page x: angle and lattice spacing, and the recommendation.
struct TStatusReadout {
  std::string Position;
  std::string Recommendation;
};
TStatusReadout MouseReadout(const Workspace& ws, double pageX);

}  // namespace oreval
