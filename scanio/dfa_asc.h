// DFA (format 1) and ASC (format 13) scans: line-oriented text with a short header.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr double kDfaStep = 0.01;  // degrees; DFA files have no step field

TReadResult ReadDfaScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
TReadResult ReadAscScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// Eight header lines of one number each (start below end, a wavelength on line 3), then one number a line.
bool SniffDfa(const std::vector<uint8_t>& bytes);
// Start, end and step on line 3, then lines of numbers in 7-character fields.
bool SniffAsc(const std::vector<uint8_t>& bytes);

}  // namespace oreval
