// DFA (format 1) and ASC (format 13) scans: line-oriented text with a short header.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr double kDfaStep = 0.01;     // degrees; DFA files have no step field
inline constexpr int kDfaLastIndex = 15000;  // the last entry counted; one more is stored
inline constexpr int kAscMaxCount = 14998;

bool ReadDfaScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);
bool ReadAscScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);

}  // namespace oreval
