// Starting values of a picked peak: its profile estimated from the scan around an angle, its refine flags by
// the profile options in force, and the straight background under the fitting range.
#pragma once

#include "core/workspace.h"

namespace oreval {

// Fills entry PeakCount − 1 with a starting profile for a peak near angle (degrees 2θ) and sets Background to
// the straight line through the fitting range's ends. Every scan read stays inside the entries that exist.
void EstimatePeakStart(Workspace& ws, double angle);

// Adds a peak at angle, as a click while picking peaks does: the next entry, its refine flags as the profile
// options give them, its starting profile. False (nothing changed) when the table is full.
bool AddPickedPeak(Workspace& ws, double angle);

}  // namespace oreval
