// Display scaling of the scan plot: axis scales from the display range, and the "adjust display" command.
#pragma once

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

// The data area of the plot, in plot units (640 × 480 frame, y down).
inline constexpr double kDataLeft = 40;
inline constexpr double kDataRight = 620;
inline constexpr double kDataTop = 22;
inline constexpr double kDataBottom = 380;

// Sets XScale, YScale, XTickStep and YTickStep from the display range. A display range that is
// empty, reversed or not finite is first made usable, so the scales stay finite and every grid loop ends.
void ComputeAxisScales(Workspace& ws);

// Command 611: shows the whole scan, takes the intensity range from the data (entries 3 to Count − 4)
// and scales every intensity down when the data exceed MaxCountRate.
void CMAdjustDisplay(Workspace& ws, Platform& platform);

// Plot x of an angle and plot y of a count with the current display range and scales.
double AngleToPlotX(const Workspace& ws, double angle);
double CountToPlotY(const Workspace& ws, double count);
// The inverse mappings, from plot units.
double PlotToAngle(const Workspace& ws, double plotX);
double PlotToCount(const Workspace& ws, double plotY);

}  // namespace oreval
