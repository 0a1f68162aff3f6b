// Rigaku RAS text scans (format 18) and RASX archives (format 17, a zip holding Data0/Profile0.txt).
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kRasWhat = "This Rigaku RAS file";
inline constexpr const char* kRasxWhat = "This Rigaku RASX file";

TReadResult ReadRasScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
TReadResult ReadRasxScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// "*RAS_DATA_START" or "*RAS_HEADER_START" at the top of a text file.
bool SniffRas(const std::vector<uint8_t>& bytes);
// A zip archive with a Data0/Profile0.txt member.
bool SniffRasx(const std::vector<uint8_t>& bytes);

}  // namespace oreval
