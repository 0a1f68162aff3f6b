// PHILIPS scans: the binary "rev.3" RD raw data file (format 9) and the UDF text file (format 8).
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kRdInvalidText = "This is not a valid PHILIPS rev.3 RD-file!\nTry another, please!";
inline constexpr const char* kRdDamagedWhat = "This PHILIPS RD-file";
inline constexpr const char* kUdfInvalidText =
    "This is not a valid PHILIPS UDF-file:\nit has no \"RawScan\" line!\nTry another, please!";
inline constexpr const char* kUdfDamagedWhat = "This PHILIPS UDF-file";

// Named offsets of the RD layout, shared with the PHILIPS writer.
namespace rd {
inline constexpr std::size_t kLambda1 = 94;  // float64
inline constexpr std::size_t kLambda2 = 102;
inline constexpr std::size_t kStepUnits = 128;  // int16, units of 0.005°
inline constexpr std::size_t kStartUnits = 130;
inline constexpr std::size_t kEndUnits = 132;
inline constexpr std::size_t kStep = 214;  // float64; read when it agrees with the unit fields
inline constexpr std::size_t kStart = 222;
inline constexpr std::size_t kEnd = 230;
inline constexpr std::size_t kData = 250;  // uint16 per point, v encodes v² / 100
inline constexpr double kUnitsPerDegree = 200.0;
}  // namespace rd

TReadResult ReadPhilipsRd(const std::vector<uint8_t>& bytes, const TReadOptions& options);
TReadResult ReadUdfScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// "RD" in bytes 2 and 3 of a file long enough for the header.
bool SniffPhilipsRd(const std::vector<uint8_t>& bytes);
// A "RawScan" line after a "DataAngleRange" key.
bool SniffUdf(const std::vector<uint8_t>& bytes);

}  // namespace oreval
