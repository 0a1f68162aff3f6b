// Two-column ASCII scans (format 3): angle/intensity pairs separated by any white space.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr int kAsciiLastIndex = 15000;

// The range of a pair list: the third-last angle as the end and the step between entries 2 and 3.
// Lists of fewer than four pairs take the nearest entries of this load instead of stale ones.
void SetRangeFromPairs(TScan& scan, int count);

bool ReadAsciiScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);

}  // namespace oreval
