// The load commands: file choice, dispatch to the format's reader, and the closing steps of every load.
#pragma once

#include <functional>
#include <string>

#include "core/platform.h"
#include "core/startup.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kLoadDialogCaption = "Load a File:";
inline constexpr const char* kMemoryErrorText = "To few memory available!\nStop concurrent programs or split file!";
inline constexpr const char* kMemoryErrorCaption = "Memory Allocation Error";

// Recomputes the axis scales and adjusts the display after a load (the display layer provides it).
using TDisplayAdjust = std::function<void()>;

// Command 2: resets peaks and range, chooses the file, reads it, sets the range and the display.
void CMLoadNew(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});
// Command 4: keeps peaks and range so the same fit can run on a series of scans.
void CMLoadRetain(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});
// A file dropped on the main window: loaded as command 2 with the current format.
void LoadDroppedFile(Workspace& ws, Platform& platform, const std::string& path, const TDisplayAdjust& adjust = {});

// The file dialog unless FileNameGiven; false when the user cancelled.
bool ChooseScanFile(Workspace& ws, Platform& platform);
// Reads DialogName with the reader of FileFormat, then the closing steps. True when a scan was loaded.
bool ReadScanFile(Workspace& ws, Platform& platform);
// The closing steps of every reader; success clears NoData and sets the range prompt.
void FinishScanLoad(Workspace& ws, Platform& platform, bool success);

}  // namespace oreval
