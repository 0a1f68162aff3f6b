// Start-up and exit of the workspace: directories, command line, the first-paint load, settings, arrays.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/version.h"
#include "core/workspace.h"

namespace oreval {

// Splits Scan.Path into Drive (empty on POSIX), Dir (ends with '/'), Stem and Ext (with its dot).
void SplitPath(TScan& scan);

std::string WithTrailingSlash(std::string dir);

// Start-up steps 4 and 6 around the command line: StartDir and Path from the working directory,
// then the options (argv words after the program name), then the trailing separator.
void ReadStartupDirectoryAndCommandLine(Workspace& ws, const std::string& workingDir,
                                        const std::vector<std::string>& words);

// The option rules on words: a first word not starting with '-' names a scan; "-d DIR", "-f FILE",
// "-t CODE" (the argument may also follow the letter directly); other letters consume their argument.
void ParseCommandLine(Workspace& ws, const std::vector<std::string>& words);
// The same rules on a blank-separated argument string.
void ParseCommandLine(Workspace& ws, const std::string& arguments);

// The start of the first paint: restores the last fit or loads the named scan, once.
// Returns false while painting is held.
bool FirstPaintLoad(Workspace& ws, const std::function<void()>& loadLastFit, const std::function<void()>& loadNew);

// The caption of the main window: the program's name, then the scan's path once one is loaded.
inline constexpr const char* kProgramCaption = "Oreval! " OREVAL_VERSION "  \u2014 line-profile analysis";
std::string MainCaption(const Workspace& ws);

// The end of start-up, after the first paint: the settings (they win over a restored fit), LambdaMean, the
// version check, the About box (showAbout) and the row toggles.
void FinishStartup(Workspace& ws, Platform& platform, const std::function<void()>& showAbout = {});

}  // namespace oreval
