// One level of undo for the intensity corrections: the data before the last correction come back on request.
#pragma once

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

// Keeps the intensities (and, for a peak subtraction, the peak table) before a correction changes them.
void BeginCorrection(Workspace& ws, bool restoresPeaks, bool adjustsDisplay);
// Records what the correction left and offers the undo; call after the display adjustment.
void EndCorrection(Workspace& ws, Platform& platform);

// True while the scan holds exactly the intensities the last correction left.
bool CanUndoCorrection(const Workspace& ws);
// Drops the undo record (the desktop program calls it after a load, for instance).
void ClearCorrectionUndo(Workspace& ws);
// Sets the enabled state of the menu item from CanUndoCorrection.
void UpdateUndoCorrectionMenu(const Workspace& ws, Platform& platform);

// Command 631: restores the intensities (and the peak table after a subtraction) from before the last
// correction, bit for bit, then shows them as that correction did. Does nothing when there is nothing to undo.
void CMUndoCorrection(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});

}  // namespace oreval
