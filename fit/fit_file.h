// Fit files: the whole workspace (scan, range, background, peak table) in one little-endian binary file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kFitFileSignature = "OREVAL1.0";
inline constexpr const char* kLastFitName = "lastfit.fit";
inline constexpr std::size_t kFitHeaderSize = 1255;
inline constexpr std::size_t kFitPathOffset = 9;
inline constexpr std::size_t kFitPathField = 241;  // the path with its terminator, blank padded to offset 250
inline constexpr const char* kLoadFitCaption = "Load a File:";  // the same dialog as for scans

// The file's bytes for the current workspace (1255 + 8 × Count).
std::vector<uint8_t> EncodeFitFile(const Workspace& ws);

// Writes StartDir + "lastfit.fit" and Drive + Dir + Stem + ".fit"; nothing when there is no scan.
// Each write is atomic; a file that cannot be written is skipped silently. A file beside the scan that holds
// another scan's fit is replaced only when the platform's question is answered Yes (kept without one).
void SaveFitFiles(Workspace& ws, Platform* platform = nullptr);

// Only the file beside the scan (the batch tool leaves "lastfit.fit" alone); its path, or "" when none.
std::string SaveFitFileBesideScan(Workspace& ws);

enum class TFitLoadResult { Missing, Rejected, Partial, Restored };

// Restores the workspace from a fit file. A damaged file (counts out of range, shorter than its header
// claims) is refused with a message and changes nothing. adjustDisplay performs "adjust display".
TFitLoadResult LoadFitFile(Workspace& ws, Platform& platform, const std::string& path,
                           const std::function<void()>& adjustDisplay = {});

// Command 114: choose a ".fit" file beside the scan and load it.
void CMLoadFit(Workspace& ws, Platform& platform, const std::function<void()>& adjustDisplay = {});

}  // namespace oreval
