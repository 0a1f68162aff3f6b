// STOE raw scans (format 10), "RAW_1" signature, int16 or 32-bit intensities.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kStoeLooksLikeSiemensText =
    "This looks like a SIEMENS DIFFRAC AT raw file.\nSelect SIEMENS from the file options menu and try again, "
    "please!";
inline constexpr const char* kStoeInvalidText = "This is not a valid STOE RAW-file!\nTry another, please!";
inline constexpr const char* kStoeDamagedWhat = "This STOE RAW-file";

// The most points the STOE reader keeps (the size of its historic int16 work buffer).

TReadResult ReadStoeRaw(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// The signature "RAW_1".
bool SniffStoeRaw(const std::vector<uint8_t>& bytes);

}  // namespace oreval
