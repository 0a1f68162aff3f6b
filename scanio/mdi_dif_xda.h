// JADE MDI (format 11), MacDiff DIF (12) and XDA (14) scans.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kMacDiffSignature = "***XRD***";
inline constexpr const char* kNotMacDiffText =
    "This is not a valid MacDiff-file! It is propably a SIEMENS peak file...\nTry another, please!";
inline constexpr const char* kNotMacDiffCaption = "ERROR!";

inline constexpr int kMdiMaxCount = 14998;
inline constexpr int kMacDiffMaxCount = 15001;  // the last angle the reader fills
inline constexpr int kXdaMaxCount = kScanCapacity - 1;
inline constexpr float kMacDiffDispYMax = 5000.0f;

bool ReadMdiScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);
bool ReadMacDiffScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);
bool ReadXdaScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);

}  // namespace oreval
