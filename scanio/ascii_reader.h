// Two-column ASCII scans (format 3): angle/intensity pairs separated by any white space.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kAsciiNoPairsText = "This file holds no angle/intensity pairs!\nTry another, please!";

// The range of a pair list: the third-last angle as the end and the step between points 2 and 3.
// Lists of fewer than four pairs take the nearest points instead.
void SetRangeFromPairs(TScanData& scan);

TReadResult ReadAsciiScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// Lines of exactly two numbers (at least two such lines), blank lines allowed.
bool SniffAscii(const std::vector<uint8_t>& bytes);

}  // namespace oreval
