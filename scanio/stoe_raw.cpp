// STOE raw reader. Follows the "RAW_1" layout: wavelengths at fixed offsets, a scan header and the data
// that sit 512 × (the 16-bit value at 0x1C6) bytes further than their nominal offsets (0 in the older
// files, 0x200 in "RAW_1.06" files). Intensity type 0 holds 4-byte values, any other type int16 values.
// Tried on one "RAW_1.06" file (4-byte integer counts); not tried on files with more than one range.
#include "scanio/stoe_raw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scanio/binary_reader.h"

namespace oreval {
namespace {

namespace stoe {
constexpr std::size_t kLambda1 = 322;
constexpr std::size_t kLambda2 = 326;
constexpr std::size_t kBaseBlocks = 0x1C6;  // int16: the scan header's shift in 512-byte blocks
constexpr std::size_t kBlockSize = 512;
// Relative to the shift:
constexpr std::size_t kCount = 1570;
constexpr std::size_t kIntensityType = 1574;
constexpr std::size_t kStart = 1580;
constexpr std::size_t kEnd = 1588;
constexpr std::size_t kStep = 1596;
constexpr std::size_t kData = 2048;
}  // namespace stoe

bool StartsWith(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return text.size() >= n && text.compare(0, n, prefix) == 0;
}

// Type 0 promises float32 values, but some files store 32-bit integer counts there. Integer counts below
// 2^23 have a zero exponent field when seen as floats, which real float counts of 1 or more never have;
// all-zero data read the same either way.
bool HoldsIntegerCounts(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count) {
  std::vector<int32_t> words(count);
  const std::size_t n = ReadInt32sAt(file, offset, count, words.data());
  bool anyNonZero = false;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t bits = static_cast<uint32_t>(words[i]);
    if ((bits & 0x7F800000u) != 0) return false;
    anyNonZero = anyNonZero || bits != 0;
  }
  return anyNonZero;
}

}  // namespace

TReadResult ReadStoeRaw(const std::vector<uint8_t>& bytes, const TReadOptions&) {
  const std::string signature = ReadBytesAt(bytes, 0, 6);
  if (!StartsWith(signature, "RAW_1")) {
    return TReadResult::Refused(StartsWith(signature, "RAW2") ? kStoeLooksLikeSiemensText : kStoeInvalidText);
  }

  const char* reason = nullptr;
  const auto blocks = ReadInt16At(bytes, stoe::kBaseBlocks);
  const std::size_t base = blocks && *blocks > 0 ? static_cast<std::size_t>(*blocks) * stoe::kBlockSize : 0;
  const auto l1 = ReadFloatAt(bytes, stoe::kLambda1), l2 = ReadFloatAt(bytes, stoe::kLambda2);
  const auto fileCount = ReadInt16At(bytes, base + stoe::kCount);
  const auto type = ReadInt16At(bytes, base + stoe::kIntensityType);
  const auto start = ReadFloatAt(bytes, base + stoe::kStart), end = ReadFloatAt(bytes, base + stoe::kEnd);
  const auto step = ReadFloatAt(bytes, base + stoe::kStep);
  if (!blocks || !l1 || !l2 || !fileCount || !type || !start || !end || !step)
    reason = kDamagedReasonTruncated;
  else if (*blocks < 0)
    reason = kDamagedReasonDataOffset;
  else if (*fileCount < 1)
    reason = kDamagedReasonCount;
  const int count = fileCount ? std::min<int>(*fileCount, kMaxScanPoints) : 0;
  if (!reason && (!IsUsableGrid(*start, *step, count + 1) || !std::isfinite(*end))) reason = kDamagedReasonStep;
  const std::size_t dataOffset = base + stoe::kData;
  const std::size_t valueSize = type && *type == 0 ? 4 : 2;
  if (!reason && (dataOffset >= bytes.size() || bytes.size() - dataOffset < valueSize)) reason = kDamagedReasonNoPoints;
  if (reason) return TReadResult::Refused(DamagedScanText(kStoeDamagedWhat, reason));

  const auto n = static_cast<std::size_t>(count);
  std::vector<float> values(n);
  std::size_t read = 0;
  if (valueSize == 2) {
    std::vector<int16_t> words(n);
    read = ReadInt16sAt(bytes, dataOffset, n, words.data());
    std::copy_n(words.begin(), read, values.begin());
  } else if (HoldsIntegerCounts(bytes, dataOffset, n)) {
    std::vector<int32_t> words(n);
    read = ReadInt32sAt(bytes, dataOffset, n, words.data());
    std::transform(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(read), values.begin(),
                   [](int32_t v) { return static_cast<float>(v); });
  } else {
    read = ReadFloatsAt(bytes, dataOffset, n, values.data());
  }

  TScanData scan;
  scan.FirstAngle = *start;
  scan.LastAngle = *end;
  scan.Step = *step;
  scan.Lambda1 = *l1;
  scan.Lambda2 = *l2;
  scan.LambdaMean = MeanWavelength(*l1, *l2);
  scan.DispYMax = 5000;
  for (std::size_t i = 0; i < read; ++i)
    scan.Add(static_cast<float>(static_cast<double>(i) * *step + *start), values[i]);
  if (*fileCount > kMaxScanPoints) scan.Notes.push_back(CutNote(kMaxScanPoints));
  if (static_cast<int>(read) < count) scan.Notes.push_back(MissingNote(count - static_cast<int>(read), count));
  return TReadResult::Accepted(std::move(scan));
}

bool SniffStoeRaw(const std::vector<uint8_t>& bytes) {
  return StartsWith(ReadBytesAt(bytes, 0, 6), "RAW_1") && bytes.size() >= stoe::kData + 2;
}

}  // namespace oreval
