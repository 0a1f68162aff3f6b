// STOE raw scans (format 10), "RAW_1" signature, int16 or 32-bit intensities.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kStoeLooksLikeSiemensText =
    "This looks like a SIEMENS DIFFRAC AT raw file.\nSelect SIEMENS from the file options menu and try again, "
    "please!";
inline constexpr const char* kStoeInvalidText = "This is not a valid STOE RAW-file!\nTry another, please!";
inline constexpr const char* kStoeDamagedWhat = "This STOE RAW-file";

// The last index the STOE reader stores (the size of its historic int16 work buffer).
inline constexpr int kStoeLastIndex = 10000;

// The format table's reader: asks for the STOE file in a dialog of its own, then reads that file.
bool ReadStoeRaw(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);
// Reads STOE bytes without the dialog (used by ReadStoeRaw, tests and fuzzing).
bool ParseStoeRaw(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);

}  // namespace oreval
