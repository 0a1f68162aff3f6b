// PHILIPS readers. RD: the "rev.3" binary layout (any signature with "RD" in bytes 2 and 3), point count
// from the header's angles, intensities encoded as v² / 100. UDF: keyed header lines up to "RawScan", then
// eight comma-separated intensities per line. Tried on instrument files of both kinds and on files this
// program writes; RD files of other revisions are refused by their signature.
#include "scanio/philips.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/numtext.h"
#include "scanio/binary_reader.h"

namespace oreval {

bool ReadPhilipsRd(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  const std::string signature = ReadBytesAt(bytes, 0, 6);
  if (signature.size() < 4 || signature.compare(2, 2, "RD") != 0) {
    platform.Message(kRdInvalidText, kErrorCaption, TMsgIcon::Stop, true);
    return false;
  }
  const auto stepUnits = ReadInt16At(bytes, rd::kStepUnits);
  const auto startUnits = ReadInt16At(bytes, rd::kStartUnits);
  const auto endUnits = ReadInt16At(bytes, rd::kEndUnits);
  const auto l1 = ReadDoubleAt(bytes, rd::kLambda1), l2 = ReadDoubleAt(bytes, rd::kLambda2);
  const char* reason = nullptr;
  float step = 0, first = 0, last = 0;
  int count = 0;
  if (!stepUnits || !startUnits || !endUnits || !l1 || !l2) {
    reason = kDamagedReasonTruncated;
  } else {
    step = static_cast<float>(*stepUnits / rd::kUnitsPerDegree);
    first = static_cast<float>(*startUnits / rd::kUnitsPerDegree);
    last = static_cast<float>(*endUnits / rd::kUnitsPerDegree);
    // The three unit fields are small integers, so with a positive step the count is a modest number.
    const double points = step > 0 ? std::trunc((static_cast<double>(last) - first) / step + 1) : 0;
    if (!(step > 0))
      reason = kDamagedReasonStep;
    else if (points < 1)
      reason = kDamagedReasonCount;
    else
      count = static_cast<int>(std::min<double>(points, kBinaryLastIndex));
    if (!reason && bytes.size() < rd::kData + 2) reason = kDamagedReasonDataOffset;
  }
  if (reason) {
    ReportDamagedScan(platform, kRdDamagedWhat, reason);
    return false;
  }

  TScan& scan = ws.Scan;
  scan.Step = step;
  scan.FirstAngle = first;
  scan.LastAngle = last;
  scan.Lambda1 = static_cast<float>(*l1);
  scan.Lambda2 = static_cast<float>(*l2);
  scan.LambdaMean = static_cast<float>((2.0 * scan.Lambda1 + scan.Lambda2) / 3.0);
  scan.Count = static_cast<int16_t>(count);
  ws.State.DispYMax = 5000;

  platform.SetCursor(TCursor::Wait);
  ClearScanArrays(scan);
  FillAngleGrid(scan, scan.FirstAngle, scan.Step, count);
  std::vector<uint16_t> encoded(static_cast<std::size_t>(count));
  const std::size_t read = ReadUInt16sAt(bytes, rd::kData, encoded.size(), encoded.data());
  for (std::size_t i = 0; i < read; ++i) {
    const double v = encoded[i];
    scan.Intensities[i] = static_cast<float>(v * v / 100.0);
  }
  return true;
}

namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A read position over the UDF text with the few stream operations the format needs.
class TUdfCursor {
 public:
  explicit TUdfCursor(const std::vector<uint8_t>& bytes)
      : Text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}

  bool AtEnd() const { return Pos_ >= Text_.size(); }

  // The next line without its end, at most maxLength characters; a longer line goes on as the next one.
  std::string_view Line(std::size_t maxLength) {
    const std::size_t begin = Pos_;
    while (Pos_ < Text_.size() && Text_[Pos_] != '\n' && Pos_ - begin < maxLength) ++Pos_;
    std::string_view line = Text_.substr(begin, Pos_ - begin);
    if (Pos_ < Text_.size() && Text_[Pos_] == '\n') ++Pos_;
    return line;
  }

  // Characters up to the next comma (at most maxLength), then the comma itself.
  std::string_view Field(std::size_t maxLength) {
    const std::size_t begin = Pos_;
    while (Pos_ < Text_.size() && Text_[Pos_] != ',' && Pos_ - begin < maxLength) ++Pos_;
    std::string_view field = Text_.substr(begin, Pos_ - begin);
    if (Pos_ < Text_.size() && Text_[Pos_] == ',') ++Pos_;
    return field;
  }

  // Formatted extraction: skip white space (line ends included) and take the longest number prefix.
  bool Number(double& value) {
    while (Pos_ < Text_.size() && IsSpace(static_cast<uint8_t>(Text_[Pos_]))) ++Pos_;
    std::size_t p = Pos_;
    const auto at = [&](std::size_t i) { return i < Text_.size() ? static_cast<uint8_t>(Text_[i]) : uint8_t{0}; };
    if (at(p) == '+' || at(p) == '-') ++p;
    std::size_t digits = 0;
    for (; IsDigit(at(p)); ++p) ++digits;
    if (at(p) == '.')
      for (++p; IsDigit(at(p)); ++p) ++digits;
    if (digits == 0) return false;
    if (at(p) == 'e' || at(p) == 'E') {
      std::size_t q = p + 1;
      if (at(q) == '+' || at(q) == '-') ++q;
      if (IsDigit(at(q))) {
        while (IsDigit(at(q))) ++q;
        p = q;
      }
    }
    value = AtoF(Text_.substr(Pos_, p - Pos_));
    Pos_ = p;
    return true;
  }

 private:
  std::string_view Text_;
  std::size_t Pos_ = 0;
};

constexpr std::size_t kUdfLineLength = 129;
constexpr std::size_t kUdfFieldLength = 99;
constexpr int kUdfValuesPerLine = 8;

// The number after the n-th comma (1-based) of a line, or nothing when the line has fewer commas.
std::optional<double> NumberAfterComma(std::string_view line, int n) {
  std::size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = line.find(',', pos);
    if (pos == std::string_view::npos) return std::nullopt;
    ++pos;
  }
  return AtoF(line.substr(pos));
}

}  // namespace

bool ReadUdfScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  // Keys a header lacks keep the previous scan's values.
  double first = scan.FirstAngle, last = scan.LastAngle, step = scan.Step;
  TUdfCursor in(bytes);
  bool marker = false;
  while (!marker && !in.AtEnd()) {
    const std::string_view line = in.Line(kUdfLineLength);
    if (line.find("DataAngleRange") != std::string_view::npos) {
      if (const auto v = NumberAfterComma(line, 1)) first = static_cast<float>(*v);
      if (const auto v = NumberAfterComma(line, 2)) last = static_cast<float>(*v);
    }
    if (line.find("ScanStepSize") != std::string_view::npos) {
      if (const auto v = NumberAfterComma(line, 1)) step = static_cast<float>(*v);
    }
    marker = line.find("RawScan") != std::string_view::npos;
  }
  if (!marker) {
    platform.Message(kUdfInvalidText, kErrorCaption, TMsgIcon::Stop, true);
    return false;
  }
  // No "+ 1" here, unlike RD: the last point of the range is not counted.
  const char* reason = nullptr;
  int count = 0;
  if (!IsUsableGrid(first, step, 0) || !std::isfinite(last)) {
    reason = kDamagedReasonStep;
  } else {
    const double points = std::trunc((last - first) / step);
    if (!(points >= 1))
      reason = kDamagedReasonCount;
    else
      count = static_cast<int>(std::min<double>(points, kUdfMaxCount));
    if (!reason && !IsUsableGrid(first, step, count + kUdfValuesPerLine)) reason = kDamagedReasonStep;
  }
  if (reason) {
    ReportDamagedScan(platform, kUdfDamagedWhat, reason);
    return false;
  }

  scan.FirstAngle = static_cast<float>(first);
  scan.LastAngle = static_cast<float>(last);
  scan.Step = static_cast<float>(step);
  scan.Count = static_cast<int16_t>(count);
  platform.SetCursor(TCursor::Wait);
  ClearScanArrays(scan);
  // Entries 1 onwards; whole lines are read, so the last one filled is count rounded up to a multiple of 8.
  const int lastEntry = (count + kUdfValuesPerLine - 1) / kUdfValuesPerLine * kUdfValuesPerLine;
  FillAngleGrid(scan, scan.FirstAngle, scan.Step, lastEntry, 1);
  for (int j = 1; j <= lastEntry; j += kUdfValuesPerLine) {
    for (int k = 0; k < kUdfValuesPerLine - 1; ++k)
      scan.Intensities[static_cast<std::size_t>(j + k)] = static_cast<float>(AtoF(in.Field(kUdfFieldLength)));
    double value = 0;
    if (in.Number(value))
      scan.Intensities[static_cast<std::size_t>(j + kUdfValuesPerLine - 1)] = static_cast<float>(value);
  }
  return true;
}

}  // namespace oreval
