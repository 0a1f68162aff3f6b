// JADE MDI (format 11), MacDiff DIF (12) and XDA (14) scans.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kMacDiffSignature = "***XRD***";
inline constexpr const char* kNotMacDiffText =
    "This is not a valid MacDiff-file! It is propably a SIEMENS peak file...\nTry another, please!";
inline constexpr const char* kNotMacDiffCaption = "ERROR!";

inline constexpr float kMacDiffDispYMax = 5000.0f;

TReadResult ReadMdiScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
TReadResult ReadMacDiffScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
TReadResult ReadXdaScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);

// Line 2 with start, step, end and an integer count as tokens 1, 2, 6 and 7, then 8-character fields.
bool SniffMdi(const std::vector<uint8_t>& bytes);
// The "***XRD***" signature.
bool SniffMacDiff(const std::vector<uint8_t>& bytes);
// Three 10-character number fields on line 3 and a fourth value or values written with a dot.
bool SniffXda(const std::vector<uint8_t>& bytes);

}  // namespace oreval
