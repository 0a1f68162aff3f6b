// Two-column ASCII reader: no header, no comments, pairs until the first thing that is not a number.
// Tried on instrument exports with LF and CR LF line ends and on pairs spread over lines in any way.
#include "scanio/ascii_reader.h"

#include "scanio/text_sniff.h"
#include "scanio/text_stream.h"

namespace oreval {

TReadResult ReadAsciiScan(const std::vector<uint8_t>& bytes, const TReadOptions&) {
  TScanData scan;
  TTextStream in(bytes);
  // A last value without a partner is ignored.
  float angle = 0, intensity = 0;
  while (in.ExtractFloat(angle) && in.ExtractFloat(intensity)) {
    if (scan.Count() == kMaxScanPoints) {
      scan.Notes.push_back(CutNote(kMaxScanPoints));
      break;
    }
    scan.Add(angle, intensity);
  }
  if (scan.Count() < 1) return TReadResult::Refused(kAsciiNoPairsText);
  SetRangeFromPairs(scan);
  return TReadResult::Accepted(std::move(scan));
}

void SetRangeFromPairs(TScanData& scan) {
  const int count = scan.Count();
  if (count < 1) return;
  scan.FirstAngle = scan.Angles[0];
  scan.LastAngle = scan.Angles[count >= 3 ? count - 3 : count - 1];
  if (count >= 4)
    scan.Step = scan.Angles[3] - scan.Angles[2];
  else if (count >= 2)
    scan.Step = scan.Angles[1] - scan.Angles[0];
}

bool SniffAscii(const std::vector<uint8_t>& bytes) {
  int pairs = 0;
  for (const std::string& line : LeadingTextLines(bytes, 40)) {
    if (IsBlankLine(line)) continue;
    if (!IsNumberLine(line, 2)) return false;
    ++pairs;
  }
  return pairs >= 2;
}

}  // namespace oreval
