// PANalytical XRDML scans (format 15): XML with the intensities in <intensities> or <counts>.
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kXrdmlWhat = "This XRDML file";

TReadResult ReadXrdmlScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// An XML document whose root element is <xrdMeasurements>.
bool SniffXrdml(const std::vector<uint8_t>& bytes);

}  // namespace oreval
