// Two-column ASCII scans (format 3): angle/intensity pairs separated by any white space.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr int kAsciiLastIndex = 15000;

bool ReadAsciiScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);

}  // namespace oreval
