// PHILIPS readers. RD: the "rev.3" binary layout (any signature with "RD" in bytes 2 and 3), point count
// from the header's angles, intensities encoded as v² / 100. UDF: keyed header lines up to "RawScan", then
// comma-separated intensities, eight to a line, ended by "/". Tried on instrument files of both kinds and
// on files this program writes; RD files of other revisions are refused by their signature.
#include "scanio/philips.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "core/numtext.h"
#include "scanio/binary_reader.h"
#include "scanio/text_sniff.h"

namespace oreval {
namespace {

// Points of a range from its ends and step; the small allowance keeps a range whose quotient lands a
// rounding error below a whole number from losing its last point.
double RangePoints(double first, double last, double step) { return std::trunc((last - first) / step + 1 + 1e-6); }

struct TRdGrid {
  double First = 0, Last = 0, Step = 0;
};

// The float64 angles, when finite, with a positive step and within one 0.005° unit of the 16-bit fields;
// converted files carry exact angles there while their unit fields were truncated.
std::optional<TRdGrid> ExactRdGrid(const std::vector<uint8_t>& bytes, int16_t stepUnits, int16_t startUnits,
                                   int16_t endUnits) {
  const auto step = ReadDoubleAt(bytes, rd::kStep), first = ReadDoubleAt(bytes, rd::kStart),
             last = ReadDoubleAt(bytes, rd::kEnd);
  if (!step || !first || !last || !IsUsableGrid(*first, *step, 0) || !std::isfinite(*last)) return std::nullopt;
  const auto agrees = [](double angle, int16_t units) { return std::fabs(angle * rd::kUnitsPerDegree - units) <= 1.0; };
  if (!agrees(*step, stepUnits) || !agrees(*first, startUnits) || !agrees(*last, endUnits)) return std::nullopt;
  return TRdGrid{*first, *last, *step};
}

}  // namespace

TReadResult ReadPhilipsRd(const std::vector<uint8_t>& bytes, const TReadOptions&) {
  const std::string signature = ReadBytesAt(bytes, 0, 6);
  if (signature.size() < 4 || signature.compare(2, 2, "RD") != 0) return TReadResult::Refused(kRdInvalidText);
  const auto stepUnits = ReadInt16At(bytes, rd::kStepUnits);
  const auto startUnits = ReadInt16At(bytes, rd::kStartUnits);
  const auto endUnits = ReadInt16At(bytes, rd::kEndUnits);
  const auto l1 = ReadDoubleAt(bytes, rd::kLambda1), l2 = ReadDoubleAt(bytes, rd::kLambda2);
  if (!stepUnits || !startUnits || !endUnits || !l1 || !l2)
    return TReadResult::Refused(DamagedScanText(kRdDamagedWhat, kDamagedReasonTruncated));
  TRdGrid grid{*startUnits / rd::kUnitsPerDegree, *endUnits / rd::kUnitsPerDegree, *stepUnits / rd::kUnitsPerDegree};
  if (const auto exact = ExactRdGrid(bytes, *stepUnits, *startUnits, *endUnits)) grid = *exact;
  if (!(grid.Step > 0)) return TReadResult::Refused(DamagedScanText(kRdDamagedWhat, kDamagedReasonStep));
  // The unit fields are small integers, so with a positive step the count is a modest number.
  const double declared = RangePoints(grid.First, grid.Last, grid.Step);
  if (!(declared >= 1)) return TReadResult::Refused(DamagedScanText(kRdDamagedWhat, kDamagedReasonCount));
  const int count = static_cast<int>(std::min<double>(declared, kMaxScanPoints));
  std::vector<uint16_t> encoded(static_cast<std::size_t>(count));
  const std::size_t read = ReadUInt16sAt(bytes, rd::kData, encoded.size(), encoded.data());
  if (read == 0) return TReadResult::Refused(DamagedScanText(kRdDamagedWhat, kDamagedReasonNoPoints));

  TScanData scan;
  scan.Step = static_cast<float>(grid.Step);
  scan.FirstAngle = static_cast<float>(grid.First);
  scan.LastAngle = static_cast<float>(grid.Last);
  scan.Lambda1 = static_cast<float>(*l1);
  scan.Lambda2 = static_cast<float>(*l2);
  scan.LambdaMean = MeanWavelength(*scan.Lambda1, *scan.Lambda2);
  scan.DispYMax = 5000;
  for (std::size_t i = 0; i < read; ++i) {
    const double v = encoded[i];
    scan.Add(static_cast<float>(static_cast<double>(i) * grid.Step + grid.First), static_cast<float>(v * v / 100.0));
  }
  if (declared > kMaxScanPoints) scan.Notes.push_back(CutNote(kMaxScanPoints));
  if (static_cast<int>(read) < count) scan.Notes.push_back(MissingNote(count - static_cast<int>(read), count));
  return TReadResult::Accepted(std::move(scan));
}

namespace {

constexpr std::size_t kUdfLineLength = 129;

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

// The next line without its end, at most maxLength characters; a longer line goes on as the next one.
std::string_view NextLine(std::string_view text, std::size_t& pos, std::size_t maxLength) {
  const std::size_t begin = pos;
  while (pos < text.size() && text[pos] != '\n' && pos - begin < maxLength) ++pos;
  std::string_view line = text.substr(begin, pos - begin);
  if (pos < text.size() && text[pos] == '\n') ++pos;
  return line;
}

}  // namespace

TReadResult ReadUdfScan(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  // Keys a header lacks keep the values the options give.
  double first = options.FirstAngle, last = options.LastAngle, step = options.Step;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t pos = 0;
  bool marker = false;
  while (!marker && pos < text.size()) {
    const std::string_view line = NextLine(text, pos, kUdfLineLength);
    if (line.find("DataAngleRange") != std::string_view::npos) {
      if (const auto v = NumberAfterComma(line, 1)) first = static_cast<float>(*v);
      if (const auto v = NumberAfterComma(line, 2)) last = static_cast<float>(*v);
    }
    if (line.find("ScanStepSize") != std::string_view::npos) {
      if (const auto v = NumberAfterComma(line, 1)) step = static_cast<float>(*v);
    }
    marker = line.find("RawScan") != std::string_view::npos;
  }
  if (!marker) return TReadResult::Refused(kUdfInvalidText);
  if (!IsUsableGrid(first, step, 0) || !std::isfinite(last))
    return TReadResult::Refused(DamagedScanText(kUdfDamagedWhat, kDamagedReasonStep));
  // Both ends of the range are points.
  const double declared = RangePoints(first, last, step);
  if (!(declared >= 1)) return TReadResult::Refused(DamagedScanText(kUdfDamagedWhat, kDamagedReasonCount));
  const int count = static_cast<int>(std::min<double>(declared, kMaxScanPoints));
  if (!IsUsableGrid(first, step, count))
    return TReadResult::Refused(DamagedScanText(kUdfDamagedWhat, kDamagedReasonStep));

  // The values are separated by commas and line ends; "/" or the end of the file ends them.
  TScanData scan;
  scan.FirstAngle = static_cast<float>(first);
  scan.LastAngle = static_cast<float>(last);
  scan.Step = static_cast<float>(step);
  const std::size_t end = std::min(text.find('/', pos), text.size());
  for (const std::string_view token : SplitTokens(text.substr(pos, end - pos), ", \t\r\n")) {
    if (scan.Count() == count) break;
    scan.Add(static_cast<float>(scan.Count() * step + first), static_cast<float>(AtoF(token)));
  }
  if (scan.Count() == 0) return TReadResult::Refused(DamagedScanText(kUdfDamagedWhat, kDamagedReasonNoPoints));
  if (declared > kMaxScanPoints) scan.Notes.push_back(CutNote(kMaxScanPoints));
  if (scan.Count() < count) scan.Notes.push_back(MissingNote(count - scan.Count(), count));
  return TReadResult::Accepted(std::move(scan));
}

bool SniffPhilipsRd(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < rd::kData + 2) return false;
  const auto alnum = [](uint8_t c) { return std::isalnum(c) != 0; };
  return alnum(bytes[0]) && alnum(bytes[1]) && bytes[2] == 'R' && bytes[3] == 'D';
}

bool SniffUdf(const std::vector<uint8_t>& bytes) {
  bool range = false;
  for (const std::string& line : LeadingTextLines(bytes, 80)) {
    range = range || line.starts_with("DataAngleRange");
    if (line.starts_with("RawScan")) return range;
  }
  return false;
}

}  // namespace oreval
