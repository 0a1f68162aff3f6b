// DFA and ASC readers. DFA: eight header lines (start, end, wavelength, -, maximum, -, -, -), then one
// intensity per line at a fixed 0.01° step. ASC: a converted raw file, two ignored lines, a line with
// start, end and step separated by blanks, then intensities in 7-character fields, ten to a line.
// Written from the layout descriptions with LF and CR LF line ends; no instrument file has been tried.
#include "scanio/dfa_asc.h"

#include <cmath>

#include "core/arith_fault.h"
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

// trunc((last - first) / step), capped to what the arrays take. A step of 0 is the division fault the
// reader's recovery point reports; it is tested here rather than through the flags, which an optimiser
// may check before the division has run.
int AscPointCount(float first, float last, float step) {
  if (step == 0.0f) throw ArithmeticFault();
  const double quotient = (static_cast<double>(last) - first) / static_cast<double>(step);
  if (quotient > kAscMaxCount) return kAscMaxCount;
  if (!(quotient >= 0)) return 0;  // an end below the start (or a NaN) declares no points
  return static_cast<int>(std::trunc(quotient));
}

}  // namespace

bool ReadDfaScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  scan.Step = static_cast<float>(kDfaStep);
  scan.Lambda1 = 1.540562f;
  scan.Lambda2 = 1.54439f;
  scan.Lambda2Lambda1 = 0.5f;
  TTextStream in(bytes);
  scan.FirstAngle = DfaLineValue(in);
  platform.SetCursor(TCursor::Wait);
  scan.LastAngle = DfaLineValue(in);
  scan.Angles[0] = scan.FirstAngle;
  scan.LambdaMean = DfaLineValue(in);
  DfaLineValue(in);
  ws.State.DispYMax = DfaLineValue(in);
  for (int skip = 0; skip < 3; ++skip) DfaLineValue(in);

  std::string line;
  int i = 1;
  while (in.ReadLine(line, kDfaLineBuffer)) {
    scan.Intensities[i] = FloatFrom(line);
    // The float angle plus the double step, stored as float: rounding accumulates along the scan.
    scan.Angles[i] = static_cast<float>(scan.Angles[i - 1] + kDfaStep);
    if (i > kDfaLastIndex) break;
    ++i;
  }
  scan.Count = static_cast<int16_t>(i - 1);
  return true;
}

bool ReadAscScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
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

  const int count = AscPointCount(scan.FirstAngle, scan.LastAngle, scan.Step);
  scan.Count = static_cast<int16_t>(count);
  platform.SetCursor(TCursor::Wait);

  // Past the end of the data every line reads as empty, so its fields convert as 0 until Count is filled.
  int j = 0;
  bool done = count == 0;
  while (!done) {
    in.ReadLine(line, kAscLineBuffer);
    for (int k = 0; k < kAscFieldsPerLine && !done; ++k) {
      ++j;
      // From the field's first character on: a field filled with digits runs into the next one.
      scan.Intensities[j] = FloatFrom(line, kAscFieldWidth * static_cast<std::size_t>(k));
      scan.Angles[j] = static_cast<float>((j - 1) * static_cast<double>(scan.Step) + scan.FirstAngle);
      done = scan.Intensities[j] < 0 || j == count;
    }
  }
  return true;
}

}  // namespace oreval
