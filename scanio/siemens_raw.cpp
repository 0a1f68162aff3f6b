// SIEMENS DIFFRAC-AT raw reader. Follows the three header generations: "RAW " (first), "RAW2" (second,
// first range only) and "RAW1.0x" (third, first range only, with the supplementary block whose length the
// range header gives). Tried on real files of all three generations, including multi-range third-generation
// files and one with a 40-byte supplementary block; not tried on "RAW2" files with several ranges.
#include "scanio/siemens_raw.h"

#include <algorithm>
#include <cstring>

#include "scanio/binary_reader.h"
#include "scanio/bruker_v4.h"

namespace oreval {
namespace {

// First generation.
namespace raw1 {
constexpr std::size_t kCount = 4;  // int32
constexpr std::size_t kStep = 12;
constexpr std::size_t kStart = 24;
constexpr std::size_t kLambda1 = 72;
constexpr std::size_t kLambda2 = 76;
constexpr std::size_t kData = 156;
constexpr float kLambdaRatio = 0.5f;
}  // namespace raw1

// Third generation: a 712-byte file header, then the first range header of 304 bytes.
namespace raw3 {
constexpr std::size_t kLambda1 = 624;  // float64
constexpr std::size_t kLambda2 = 632;
constexpr std::size_t kLambdaRatio = 648;
constexpr std::size_t kCount = 716;             // int32
constexpr std::size_t kStart = 728;             // float64
constexpr std::size_t kStep = 888;              // float64
constexpr std::size_t kSupplementLength = 968;  // int32: bytes between the range header and the counts
constexpr std::size_t kData = 1016;
}  // namespace raw3

enum class TGeneration { Raw1, Raw2, Raw3 };

bool StartsWith(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return text.size() >= n && text.compare(0, n, prefix) == 0;
}

// The header values of one file, gathered before anything in the workspace changes.
struct THeader {
  TGeneration Generation = TGeneration::Raw2;
  double Start = 0, Step = 0;
  int64_t Count = 0;
  float Lambda1 = 0, Lambda2 = 0, LambdaRatio = 0;
  std::size_t DataOffset = 0;
};

// Empty reason: the header was read; otherwise why the file is rejected.
const char* ReadHeader(const std::vector<uint8_t>& f, THeader& h) {
  switch (h.Generation) {
    case TGeneration::Raw1: {
      const auto count = ReadInt32At(f, raw1::kCount);
      const auto step = ReadFloatAt(f, raw1::kStep), start = ReadFloatAt(f, raw1::kStart);
      const auto l1 = ReadFloatAt(f, raw1::kLambda1), l2 = ReadFloatAt(f, raw1::kLambda2);
      if (!count || !step || !start || !l1 || !l2) return kDamagedReasonTruncated;
      h = {h.Generation, *start, *step, *count, *l1, *l2, raw1::kLambdaRatio, raw1::kData};
      return nullptr;
    }
    case TGeneration::Raw2: {
      const auto l1 = ReadFloatAt(f, raw2::kLambda1), l2 = ReadFloatAt(f, raw2::kLambda2);
      const auto ratio = ReadFloatAt(f, raw2::kLambdaRatio);
      const auto length = ReadInt16At(f, raw2::kRangeHeaderLength), count = ReadInt16At(f, raw2::kCount);
      const auto step = ReadFloatAt(f, raw2::kStep), start = ReadFloatAt(f, raw2::kStart);
      if (!l1 || !l2 || !ratio || !length || !count || !step || !start) return kDamagedReasonTruncated;
      if (*length < 0) return kDamagedReasonDataOffset;
      h = {h.Generation, *start, *step,  *count,
           *l1,          *l2,    *ratio, raw2::kHeaderSize + static_cast<std::size_t>(*length)};
      return nullptr;
    }
    case TGeneration::Raw3: {
      const auto l1 = ReadDoubleAt(f, raw3::kLambda1), l2 = ReadDoubleAt(f, raw3::kLambda2);
      const auto ratio = ReadDoubleAt(f, raw3::kLambdaRatio);
      const auto count = ReadInt32At(f, raw3::kCount);
      const auto start = ReadDoubleAt(f, raw3::kStart), step = ReadDoubleAt(f, raw3::kStep);
      const auto supplement = ReadInt32At(f, raw3::kSupplementLength);
      if (!l1 || !l2 || !ratio || !count || !start || !step || !supplement) return kDamagedReasonTruncated;
      if (*supplement < 0) return kDamagedReasonDataOffset;
      h = {h.Generation,
           *start,
           *step,
           *count,
           static_cast<float>(*l1),
           static_cast<float>(*l2),
           static_cast<float>(*ratio),
           raw3::kData + static_cast<std::size_t>(*supplement)};
      return nullptr;
    }
  }
  return kDamagedReasonTruncated;
}

}  // namespace

TReadResult ReadSiemensRaw(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  if (ReadBytesAt(bytes, 0, 7) == "RAW4.00") return ReadBrukerRaw4(bytes, options);
  const std::string signature = ReadBytesAt(bytes, 0, 6);
  THeader header;
  if (StartsWith(signature, "RAW2")) {
    header.Generation = TGeneration::Raw2;
  } else if (StartsWith(signature, "RAW1.0")) {
    header.Generation = TGeneration::Raw3;
  } else if (StartsWith(signature, "RAW ")) {
    header.Generation = TGeneration::Raw1;
  } else {
    // "RAW1." followed by anything but "0" has no known layout and is refused like any other file.
    return TReadResult::Refused(StartsWith(signature, "RAW_1") ? kSiemensLooksLikeStoeText : kSiemensInvalidText);
  }

  const char* reason = ReadHeader(bytes, header);
  if (!reason && header.Count < 1) reason = kDamagedReasonCount;
  // The count is taken whole and cut at the arrays' capacity rather than wrapped to 16 bits.
  const int count = static_cast<int>(std::min<int64_t>(header.Count, kMaxScanPoints));
  const float first = static_cast<float>(header.Start);
  const float step = static_cast<float>(header.Step);
  if (!reason && !IsUsableGrid(first, step, count + 1)) reason = kDamagedReasonStep;
  if (!reason && (header.DataOffset >= bytes.size() || bytes.size() - header.DataOffset < 4))
    reason = kDamagedReasonNoPoints;
  if (reason) return TReadResult::Refused(DamagedScanText(kSiemensDamagedWhat, reason));

  TScanData scan;
  scan.FirstAngle = first;
  scan.Step = step;
  scan.Lambda1 = header.Lambda1;
  scan.Lambda2 = header.Lambda2;
  scan.Lambda2Lambda1 = header.LambdaRatio;
  // The first generation's end angle lies one step beyond its last point.
  const int lastSteps = header.Generation == TGeneration::Raw1 ? count : count - 1;
  scan.LastAngle = static_cast<float>(static_cast<double>(lastSteps) * step + first);
  scan.LambdaMean = MeanWavelength(header.Lambda1, header.Lambda2);
  scan.DispYMax = 5000;

  // Only the declared points: the bytes after them belong to the next range or to nothing.
  std::vector<float> values(static_cast<std::size_t>(count));
  const std::size_t read = ReadFloatsAt(bytes, header.DataOffset, values.size(), values.data());
  for (std::size_t i = 0; i < read; ++i) scan.Add(static_cast<float>(static_cast<double>(i) * step + first), values[i]);
  if (header.Count > kMaxScanPoints) scan.Notes.push_back(CutNote(kMaxScanPoints));
  if (static_cast<int>(read) < count) scan.Notes.push_back(MissingNote(count - static_cast<int>(read), count));
  return TReadResult::Accepted(std::move(scan));
}

bool SniffSiemensRaw(const std::vector<uint8_t>& bytes) {
  // The signature of a generation, and room for its headers and at least one count.
  const std::string signature = ReadBytesAt(bytes, 0, 6);
  if (StartsWith(signature, "RAW2")) return bytes.size() >= raw2::kWrittenDataOffset + 4;
  if (StartsWith(signature, "RAW1.0")) return bytes.size() >= raw3::kData + 4;
  if (StartsWith(signature, "RAW ")) return bytes.size() >= raw1::kData + 4;
  return SniffBrukerRaw4(bytes);
}

}  // namespace oreval
