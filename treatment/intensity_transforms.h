// Commands that change the loaded intensities point by point: scaling, slit conversions, Kα2 stripping and
// the subtraction of one fitted peak. Each keeps one level of undo (treatment/correction_undo.h).
#pragma once

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kScaleCaption = "Scale intensities:";
inline constexpr const char* kScalePrompt = "\nEnter factor to divide intensities by:";
inline constexpr const char* kSubtractCaption = "Substract a peak:";
inline constexpr const char* kSubtractPrompt = "There are %d peaks fitted.\nEnter number of Peak to be deleted:";
inline constexpr int kTransformInputLength = 99;

inline constexpr const char* kRefusalCaption = "Error";
inline constexpr const char* kFactorRefusedText =
    "The factor must be a number other than 0!\nThe intensities are unchanged.";
inline constexpr const char* kZeroAngleRefusedText =
    "The scan holds a point at 2\u03b8 = 0, where the correction is not defined!\nThe intensities are unchanged.";
inline constexpr const char* kPeakNumberRefusedText = "There is no peak %d!\nEnter a number from 1 to %d.";

// Command 630: divides every point of the scan by a factor asked for, then adjusts the display and repaints.
void CMDivideIntensities(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});
// Command 613: multiplies every point by 300π / (360 sin θ).
void CMToFixedSlit(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});
// Command 614: multiplies every point by 10 / F with the same F (not the inverse of 613).
void CMToVariableSlit(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});
// Command 615: Rachinger stripping of the Kα2 component with the fixed ratio 0.5, recursively in angle order.
void CMRachinger(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});
// Command 335: subtracts one fitted peak (from Params, without background) and removes it from the table.
void CMSubtractPeak(Workspace& ws, Platform& platform);

}  // namespace oreval
