// Whose fit a fit file beside a scan holds: the fit file records the path of the scan it was made from, and
// a fit of one scan must not silently replace the fit of another scan of the same stem (demo.xy, demo.xda).
#pragma once

#include <string>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

enum class TFitFileOwner {
  None,       // no file at that path: nothing to replace
  ThisScan,   // a fit file of the loaded scan (same file name; the folder may have moved)
  OtherScan,  // a fit file recording another scan's name
  NotAFit,    // a file without the fit file signature
};

struct TFitFileOwnership {
  TFitFileOwner Owner = TFitFileOwner::None;
  std::string RecordedScan;  // the scan path the file records (OtherScan, ThisScan)
};

// Reads the existing file's header and compares the scan name it records with the loaded scan's name.
TFitFileOwnership FitFileOwnership(const Workspace& ws, const std::string& fitPath);

// True when the fit file at fitPath may be written: none there, or one of this scan. Another scan's fit
// file (or a file that is no fit file) is replaced only when the user says so (No is the default); without
// a platform to ask it is kept.
bool MayReplaceFitFile(const Workspace& ws, Platform* platform, const std::string& fitPath);

// The question asked before replacing (the desktop keeps the fit in "lastfit.fit" either way).
std::string ReplaceFitFileQuestion(const std::string& fitPath, const TFitFileOwnership& ownership,
                                   const std::string& scanName);

// The fit file beside the loaded scan (Drive + Dir + Stem + ".fit").
std::string FitFileBesideScanPath(const Workspace& ws);

// "" when the fit file beside the scan may be written without asking; otherwise "PATH: why not" (the
// batch tool's refusal without --force).
std::string FitFileConflict(const Workspace& ws);
inline constexpr const char* kReplaceFitCaption = "Save the fit";

}  // namespace oreval
