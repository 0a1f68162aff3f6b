// SIEMENS DIFFRAC-AT raw scans (format 2): the "RAW ", "RAW2" and "RAW1.0" header generations,
// and Bruker's "RAW4.00" (scanio/bruker_v4.h).
#pragma once

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kSiemensLooksLikeStoeText =
    "This looks like a STOE raw file.\nSelect STOE from the file options menu and try again, please!";
inline constexpr const char* kSiemensInvalidText =
    "This is not a valid SIEMENS DIFFRAC AT RAW-file!\nTry another, please!";
inline constexpr const char* kSiemensDamagedWhat = "This SIEMENS DIFFRAC AT RAW-file";

// Named offsets of the "RAW2" layout, shared with the SIEMENS writer.
namespace raw2 {
inline constexpr std::size_t kHeaderSize = 256;  // file header; the range header follows
inline constexpr std::size_t kLambda1 = 190;
inline constexpr std::size_t kLambda2 = 194;
inline constexpr std::size_t kLambdaRatio = 198;
inline constexpr std::size_t kRangeHeaderLength = 256;  // int16, counted from kHeaderSize
inline constexpr std::size_t kCount = 258;
inline constexpr std::size_t kStep = 268;
inline constexpr std::size_t kStart = 272;
inline constexpr std::size_t kWrittenDataOffset = 316;
}  // namespace raw2

TReadResult ReadSiemensRaw(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// The signatures "RAW ", "RAW2", "RAW1.0" and "RAW4.00".
bool SniffSiemensRaw(const std::vector<uint8_t>& bytes);

}  // namespace oreval
