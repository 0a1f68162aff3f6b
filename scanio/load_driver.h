// The load commands: file choice, dispatch to the format's reader, and committing a read scan to the workspace.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/platform.h"
#include "core/startup.h"
#include "core/workspace.h"
#include "scanio/scan_data.h"

namespace oreval {

inline constexpr const char* kLoadDialogCaption = "Load a File:";
inline constexpr const char* kLoadCaption = "Load a File";
inline constexpr const char* kMemoryErrorText = "To few memory available!\nStop concurrent programs or split file!";
inline constexpr const char* kMemoryErrorCaption = "Memory Allocation Error";

// Command 2: chooses and reads the file; only a scan that was read resets the peaks and the range.
void CMLoadNew(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});
// Command 4: keeps peaks and range so the same fit can run on a series of scans.
void CMLoadRetain(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust = {});
// A file dropped on the main window: loaded as command 2 with the current format.
void LoadDroppedFile(Workspace& ws, Platform& platform, const std::string& path, const TDisplayAdjust& adjust = {});

// The file dialog unless FileNameGiven (then Path); nothing when the user cancelled. The workspace keeps its scan.
std::optional<std::string> ChooseScanFile(Workspace& ws, Platform& platform);
// Reads the file with the reader of FileFormat (or of the format its content shows, when FormatByContent is
// set). A refusal is reported with the file's name, offering the format the content shows where there is one;
// the workspace is not touched.
std::optional<TScanData> ReadScanForLoad(Workspace& ws, Platform& platform, const std::string& path);
// Replaces the scan by the read one: entries 0 .. Count − 1 hold its points, every other entry is cleared,
// the header values it carries are taken; then the closing steps and its notes.
void CommitScanLoad(Workspace& ws, Platform& platform, const std::string& path, const TScanData& scan);
// The load of a read scan as command 2 (retain false: peaks and range reset, the range the whole scan) or
// command 4 (retain true: peaks and range kept) do it, for a front end that read the file itself.
void LoadScanData(Workspace& ws, Platform& platform, const std::string& path, const TScanData& scan, bool retain,
                  const TDisplayAdjust& adjust = {});

// Reads DialogName and commits it; true when a scan was loaded (the scan is unchanged otherwise).
bool ReadScanFile(Workspace& ws, Platform& platform);
// The closing steps of a load; success clears NoData and sets the range prompt.
void FinishScanLoad(Workspace& ws, Platform& platform, bool success);

// The text a refused file is reported with: its name, then the reader's reason.
std::string RefusedLoadText(const std::string& path, const std::string& reason);

}  // namespace oreval
