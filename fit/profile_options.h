// The profile-option commands of the menu: profile type, asymmetry, shared shape, Kα2 doublet.
#pragma once

#include <functional>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kSymmetryOffText =
    "Symmetry force disabled!\nUse \u00b4Edit peaks\u00b4 to select parameters to be fit...";
inline constexpr const char* kSymmetryOffCaption = "Recommendation";

// Commands 401, 402, 403: every one of the ten peak entries changes, not only those in use.
void CMPearson7(Workspace& ws, Platform& platform);
void CMCauchy(Workspace& ws, Platform& platform);
void CMGauss(Workspace& ws, Platform& platform);
// Command 404, "Assym. reflections".
void CMAsymmetric(Workspace& ws, Platform& platform);
// Command 333, "Same shape for all peaks"; turning it off recommends the peak editor and opens it.
void CMSameShape(Workspace& ws, Platform& platform, const std::function<void()>& editPeaks);
// Command 303, "Separate alpha2".
void CMSeparateAlpha2(Workspace& ws, Platform& platform);

// The refine flags of a newly picked peak in entry: all six, then as the profile type, the symmetry and the
// shared shape in force would have set them had they been chosen after the pick.
void SetNewPeakFlags(TFitModel& fit, int entry);

}  // namespace oreval
