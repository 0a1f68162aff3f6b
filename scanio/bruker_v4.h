// Bruker RAW version 4 scans (read by format 2, signature "RAW4.00") and BRML archives (format 16, a zip of
// XML documents).
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kRaw4What = "This Bruker RAW4 file";
inline constexpr const char* kBrmlWhat = "This Bruker BRML file";

// Offsets of the RAW4 layout: a fixed file header, then records of (type, length) and range blocks.
namespace raw4 {
inline constexpr std::size_t kHeaderSize = 61;
inline constexpr uint32_t kRangeType = 0;
inline constexpr uint32_t kWavelengthType = 30;
inline constexpr std::size_t kRangeHeaderSize = 160;   // then the extra records, then the data
inline constexpr std::size_t kRangeStart = 72;         // float64 2θ
inline constexpr std::size_t kRangeStep = 80;          // float64
inline constexpr std::size_t kRangeCount = 88;         // uint32
inline constexpr std::size_t kRangeLambda = 112;       // float64, the wavelength used
inline constexpr std::size_t kRangeDatumSize = 136;    // uint32: 4 (float32) or 8 (float32 + int32 flag)
inline constexpr std::size_t kRangeExtraLength = 140;  // uint32
inline constexpr std::size_t kLambdaAlpha1 = 80;       // float64s of the wavelength record
inline constexpr std::size_t kLambdaAlpha2 = 88;
inline constexpr std::size_t kLambdaRatio = 104;
}  // namespace raw4

TReadResult ReadBrukerRaw4(const std::vector<uint8_t>& bytes, const TReadOptions& options);
bool SniffBrukerRaw4(const std::vector<uint8_t>& bytes);

TReadResult ReadBrmlScan(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// A zip archive with an Experiment0/DataContainer.xml member.
bool SniffBrml(const std::vector<uint8_t>& bytes);

}  // namespace oreval
