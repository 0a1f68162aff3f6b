// The settings file StartDir + "oreval.ini": start-up read, version check, exit write, single keys.
#pragma once

#include <string>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kSettingsFileName = "oreval.ini";
inline constexpr const char* kSettingsSection = "Oreval";
inline constexpr const char* kRawStringSection = "   Oreval";
inline constexpr const char* kSettingsVersion = "1.2";
inline constexpr int kVersionHelpContext = 18;

std::string SettingsPath(const Workspace& ws);

// Fills the settings fields from the file (missing file or keys: defaults); FileFormat is skipped
// when the command line set it.
void ReadSettings(Workspace& ws);
// The same read from another file (the batch tool's --settings).
void ReadSettings(Workspace& ws, const std::string& path);
// Writes "Version" = "1.2" and opens help context 18 when the stored version differs.
void CheckSettingsVersion(Workspace& ws, Platform& platform);
// The exit write of the seven keys, in their fixed order. Failure is not reported.
bool WriteSettings(const Workspace& ws);

// Single keys of the "Oreval" section as text (value cut at 19 characters), for dialogs that keep them as typed.
std::string ReadSettingText(const Workspace& ws, const std::string& key, const std::string& fallback);
bool WriteSettingText(const Workspace& ws, const std::string& key, const std::string& value);

}  // namespace oreval
