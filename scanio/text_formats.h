// ICDD PD3 (format 4), ZDS (5), CRI (6) and NEWMOD TRU (7) scans: text files of other analysis programs.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr double kTruScale = 10000.0;  // TRU intensities are fractions of this

TReadResult ReadPd3Scan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
TReadResult ReadZdsScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
TReadResult ReadCriScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
TReadResult ReadTruScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);

// "&XYDATA" after "&FIRSTX" or "&STEP SIZE" header keys.
bool SniffPd3(const std::vector<uint8_t>& bytes);
// "step,start,count," on line 1, then one number a line.
bool SniffZds(const std::vector<uint8_t>& bytes);
// A title line, then "angle,intensity" lines.
bool SniffCri(const std::vector<uint8_t>& bytes);
// Start below end and a positive step on lines 8 to 10, then fractions one a line from line 14.
bool SniffTru(const std::vector<uint8_t>& bytes);

}  // namespace oreval
