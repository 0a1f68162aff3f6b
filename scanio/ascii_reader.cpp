// Two-column ASCII reader: no header, no comments, pairs until the first thing that is not a number.
// Tried on instrument exports with LF and CR LF line ends and on pairs spread over lines in any way.
#include "scanio/ascii_reader.h"

#include "scanio/text_stream.h"

namespace oreval {

bool ReadAsciiScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  platform.SetCursor(TCursor::Wait);
  TTextStream in(bytes);
  // The test comes before each pair, so the failing extraction at the end counts once too.
  int i = 0;
  while (in.Good()) {
    in.ExtractFloat(scan.Angles[i]);
    in.ExtractFloat(scan.Intensities[i]);
    ++i;
    if (i > kAsciiLastIndex) break;
  }
  const int count = i - 1;
  scan.Count = static_cast<int16_t>(count);
  if (count < 1) return false;  // nothing to show: the workspace stays without data
  SetRangeFromPairs(scan, count);
  return true;
}

void SetRangeFromPairs(TScan& scan, int count) {
  if (count < 1) return;
  scan.FirstAngle = scan.Angles[0];
  scan.LastAngle = scan.Angles[count >= 3 ? count - 3 : count - 1];
  if (count >= 4)
    scan.Step = scan.Angles[3] - scan.Angles[2];
  else if (count >= 2)
    scan.Step = scan.Angles[1] - scan.Angles[0];
}

}  // namespace oreval
