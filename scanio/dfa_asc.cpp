// DFA and ASC readers. DFA: eight header lines (start, end, wavelength, -, maximum, -, -, -), then one
// intensity per line at a fixed 0.01° step. ASC: a converted raw file, two ignored lines, a line with
// start, end and step separated by blanks, then intensities in 7-character fields, ten to a line.
// Written from the layout descriptions with LF and CR LF line ends; no instrument file has been tried.
#include "scanio/dfa_asc.h"

#include <cmath>

#include "core/arith_fault.h"
#include "core/numtext.h"
#include "scanio/text_sniff.h"
#include "scanio/text_stream.h"

namespace oreval {
namespace {

constexpr std::size_t kDfaLineBuffer = 39;  // a longer line goes on as the next one
constexpr std::size_t kAscLineBuffer = 129;
constexpr std::size_t kAscFieldWidth = 7;
constexpr int kAscFieldsPerLine = 10;

float DfaLineValue(TTextStream& in) {
  std::string line;
  in.ReadLine(line, kDfaLineBuffer);  // a missing line reads as empty and converts to 0
  return FloatFrom(line);
}

// trunc((last - first) / step), capped to what the arrays take; an end below the start (or a NaN)
// declares no points.
int AscPointCount(float first, float last, float step) {
  const double quotient = (static_cast<double>(last) - first) / static_cast<double>(step);
  if (quotient > kMaxScanPoints) return kMaxScanPoints;
  if (!(quotient >= 0)) return 0;
  return static_cast<int>(std::trunc(quotient));
}

}  // namespace

TReadResult ReadDfaScan(const std::vector<uint8_t>& bytes, const TReadOptions&) {
  TScanData scan;
  scan.Step = static_cast<float>(kDfaStep);
  scan.Lambda1 = 1.540562f;
  scan.Lambda2 = 1.54439f;
  scan.Lambda2Lambda1 = 0.5f;
  TTextStream in(bytes);
  scan.FirstAngle = DfaLineValue(in);
  scan.LastAngle = DfaLineValue(in);
  scan.LambdaMean = DfaLineValue(in);
  DfaLineValue(in);
  scan.DispYMax = DfaLineValue(in);
  for (int skip = 0; skip < 3; ++skip) DfaLineValue(in);

  std::string line;
  while (in.ReadLine(line, kDfaLineBuffer)) {
    if (scan.Count() == kMaxScanPoints) {
      scan.Notes.push_back(CutNote(kMaxScanPoints));
      break;
    }
    // Point i lies i + 1 steps after the first angle, on the file's own grid: computed in double, not summed in
    // float, so no rounding accumulates along a long scan.
    scan.Add(GridAngle(scan.FirstAngle, kDfaStep, scan.Count() + 1), FloatFrom(line));
  }
  return TReadResult::Accepted(std::move(scan));
}

TReadResult ReadAscScan(const std::vector<uint8_t>& bytes, const TReadOptions&) {
  TScanData scan;
  TTextStream in(bytes);
  std::string line;
  in.ReadLine(line, kAscLineBuffer);
  in.ReadLine(line, kAscLineBuffer);
  in.ReadLine(line, kAscLineBuffer);
  // The token scans stop at the end of the line; a missing token converts as 0.
  std::size_t p = SkipBlanks(line, 0);
  scan.FirstAngle = FloatFrom(line, p);
  p = SkipBlanks(line, SkipToken(line, p));
  scan.LastAngle = FloatFrom(line, p);
  p = SkipToken(line, p);
  scan.Step = FloatFrom(line, p);
  // A step of 0 divides by zero, which the program has always reported as its floating-point error.
  if (scan.Step == 0.0f) return TReadResult::Refused(kFloatingPointErrorText, kFloatingPointErrorCaption);

  const int count = AscPointCount(scan.FirstAngle, scan.LastAngle, scan.Step);
  // A negative value ends the data and is no point itself; a field counts when the line reaches into it.
  bool terminated = false;
  while (!terminated && scan.Count() < count && in.ReadLine(line, kAscLineBuffer)) {
    for (int k = 0; k < kAscFieldsPerLine && scan.Count() < count; ++k) {
      const std::size_t from = kAscFieldWidth * static_cast<std::size_t>(k);
      if (from >= line.size()) break;
      // From the field's first character on: a field filled with digits runs into the next one.
      const float value = FloatFrom(line, from);
      if (value < 0) {
        terminated = true;
        break;
      }
      const int j = scan.Count();
      scan.Add(static_cast<float>(j * static_cast<double>(scan.Step) + scan.FirstAngle), value);
    }
  }
  if (!terminated && scan.Count() < count) scan.Notes.push_back(MissingNote(count - scan.Count(), count));
  return TReadResult::Accepted(std::move(scan));
}

bool SniffDfa(const std::vector<uint8_t>& bytes) {
  const auto lines = LeadingTextLines(bytes, 24);
  if (lines.size() < 9) return false;
  for (const std::string& line : lines)
    if (!IsNumberLine(line, 1)) return false;
  const double wavelength = AtoF(lines[2]);
  return AtoF(lines[0]) < AtoF(lines[1]) && wavelength >= 0.3 && wavelength <= 3.0;
}

bool SniffAsc(const std::vector<uint8_t>& bytes) {
  // Two lines of text, then start, end and step separated by blanks alone.
  const auto lines = LeadingTextLines(bytes, 8);
  if (lines.size() < 4 || !IsNumberLine(lines[2], 3, " ") || IsNumberLine(lines[0]) || IsNumberLine(lines[1]))
    return false;
  const auto range = SplitTokens(lines[2], " ");
  if (!(AtoF(range[0]) < AtoF(range[1])) || !(AtoF(range[2]) > 0)) return false;
  // XDA data carry a dot after every value; ASC data do not.
  const auto values = SplitTokens(lines[3]);
  if (values.empty() || values.size() > kAscFieldsPerLine || !IsNumberLine(lines[3])) return false;
  return values.front().back() != '.';
}

}  // namespace oreval
