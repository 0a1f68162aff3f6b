// ICDD PD3 (format 4), ZDS (5), CRI (6) and NEWMOD TRU (7) scans: text files of other analysis programs.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr int kTextMaxCount = 14998;  // header counts of PD3 and ZDS are capped here
inline constexpr int kCriLastIndex = 14999;
inline constexpr int kTruLastIndex = 15000;
inline constexpr double kTruScale = 10000.0;  // TRU intensities are fractions of this

bool ReadPd3Scan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);
bool ReadZdsScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);
bool ReadCriScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);
bool ReadTruScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);

}  // namespace oreval
