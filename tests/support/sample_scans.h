// The bundled demo scans as tests use them: copied into a test's own directory, optionally loaded with
// the range and starting peaks a user would pick.
#pragma once

#include <string>

#include "core/platform.h"
#include "core/workspace.h"
#include "tests/support/scripted_platform.h"

namespace oreval::testing {

// Copies samples/<name> into dir (the program writes fit files beside a scan, and the source tree must
// stay clean); the copy's path, or "" when the sample is missing.
std::string CopySample(const TempDir& dir, const std::string& name);

// Loads a copy of demo_two_peaks.xy as a two-column scan, with StartDir = dir, the range 37..46, the doublet
// model and two starting peaks as F8 and F9 would set them. False when the sample could not be loaded.
bool LoadTwoPeakSampleWithPicks(Workspace& ws, Platform& platform, const TempDir& dir);

}  // namespace oreval::testing
