// PD3, ZDS, CRI and TRU readers. PD3: "&KEY=value" header lines up to "&XYDATA", then lines of an angle
// and intensities. ZDS: a "step,start,count," line, then one intensity per line. CRI: a title line,
// then "angle,intensity" lines. TRU (NEWMOD): 13 header lines (start, end and step on 8 to 10), then
// fractional intensities. Written from the layout descriptions with LF and CR LF line ends; no
// instrument file of these formats has been tried.
#include "scanio/text_formats.h"

#include <algorithm>
#include <string>

#include "core/numtext.h"
#include "scanio/ascii_reader.h"
#include "scanio/text_stream.h"

namespace oreval {
namespace {

constexpr std::size_t kPd3HeaderBuffer = 129;
constexpr std::size_t kPd3DataBuffer = 137;
constexpr std::size_t kZdsFieldBuffer = 16;  // 15 characters
constexpr std::size_t kZdsLineBuffer = 160;
constexpr std::size_t kCriTitleBuffer = 150;
constexpr std::size_t kCriFieldBuffer = 16;
constexpr std::size_t kTruHeaderBuffer = 99;
constexpr std::size_t kTruLineBuffer = 39;

// A header's point count, kept to what the arrays take; a negative count declares no points.
int16_t CappedCount(long count) { return static_cast<int16_t>(std::clamp<long>(ToInt16(count), 0, kTextMaxCount)); }

float GridAngle(const TScan& scan, int index) {
  return static_cast<float>(index * static_cast<double>(scan.Step) + scan.FirstAngle);
}

}  // namespace

bool ReadPd3Scan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  TTextStream in(bytes);
  std::string line;
  // Keys may sit anywhere in a line, several to a line; each takes the number after the line's first
  // "=". A key line without "=" carries no value and leaves its field as it was. Without "&XYDATA" the
  // header ends with the file.
  bool lastHeaderLine = false;
  while (!lastHeaderLine && in.ReadLine(line, kPd3HeaderBuffer)) {
    const std::size_t eq = line.find('=');
    const auto has = [&](const char* key) { return eq != std::string::npos && line.find(key) != std::string::npos; };
    if (has("&FIRSTX")) scan.FirstAngle = FloatFrom(line, eq + 1);
    if (has("&STEP SIZE")) scan.Step = FloatFrom(line, eq + 1);
    if (has("&NPOINTS")) scan.Count = ToInt16(ToInt16(LongFrom(line, eq + 1)) - 10L);
    if (has("&LASTX")) scan.LastAngle = FloatFrom(line, eq + 1);
    lastHeaderLine = line.find("&XYDATA") != std::string::npos;
  }
  scan.Count = CappedCount(scan.Count);
  platform.SetCursor(TCursor::Wait);

  const int count = scan.Count;
  int j = 0;
  while (j < count) {
    if (!in.ReadLine(line, kPd3DataBuffer)) {
      // The file ends before the header's count: the remaining entries read as 0.
      for (; j < count; ++j) {
        scan.Angles[j] = GridAngle(scan, j);
        scan.Intensities[j] = 0;
      }
      break;
    }
    // The first token is the line's angle; each further token is the next intensity. The conversion
    // after the last token finds nothing and is dropped (the next line overwrites its entry).
    std::size_t p = 0;
    do {
      p = SkipToken(line, SkipBlanks(line, p));
      if (j < kScanCapacity) {
        scan.Angles[j] = GridAngle(scan, j);
        scan.Intensities[j] = FloatFrom(line, p);
      }
      ++j;
    } while (p < line.size());
    --j;
  }
  return true;
}

bool ReadZdsScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  TTextStream in(bytes);
  std::string field;
  uint8_t comma = 0;
  in.ReadUntil(field, kZdsFieldBuffer, ',');
  scan.Step = FloatFrom(field);
  in.ReadChar(comma);
  in.ReadUntil(field, kZdsFieldBuffer, ',');
  scan.FirstAngle = FloatFrom(field);
  in.ReadChar(comma);
  in.ReadUntil(field, kZdsFieldBuffer, ',');
  const int16_t count = CappedCount(LongFrom(field));
  in.ReadChar(comma);
  // The rest of the first line is ignored, its line end included, so that the first intensity line
  // belongs to the start angle and the last one is read.
  in.SkipLine();
  scan.Count = count;
  platform.SetCursor(TCursor::Wait);

  std::string line;
  for (int i = 0; i < count; ++i) {
    in.ReadLine(line, kZdsLineBuffer);  // past the end of the file a line reads as empty: 0
    scan.Angles[i] = GridAngle(scan, i);
    scan.Intensities[i] = FloatFrom(line);
  }
  if (count >= 1) scan.LastAngle = scan.Angles[count - 1];
  return true;
}

bool ReadCriScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  TTextStream in(bytes);
  std::string field;
  in.ReadUntil(field, kCriTitleBuffer, '\n');  // the title; its line end stays for the first angle
  platform.SetCursor(TCursor::Wait);

  // The test comes before each pair: a file ending with a line end fails in the pass after its last
  // pair (stored as 0, 0 and counted off again); one without fails while consuming its last line end,
  // so that pair is stored but not counted.
  uint8_t comma = 0;
  int i = 0;
  while (in.Good()) {
    in.ReadUntil(field, kCriFieldBuffer, ',');
    scan.Angles[i] = FloatFrom(field);
    in.ReadChar(comma);
    in.ReadUntil(field, kCriFieldBuffer, '\n');
    scan.Intensities[i] = FloatFrom(field);
    in.ReadLineEnd();
    if (i > kCriLastIndex) break;
    ++i;
  }
  const int count = std::max(i - 1, 0);
  scan.Count = static_cast<int16_t>(count);
  SetRangeFromPairs(scan, count);
  return true;
}

bool ReadTruScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  TTextStream in(bytes);
  std::string line;
  // A header line that is missing leaves its field as it was; one without a number gives 0.
  for (int n = 1; n <= 7; ++n) in.ReadLine(line, kTruHeaderBuffer);
  if (in.ReadLine(line, kTruHeaderBuffer)) scan.FirstAngle = FloatFrom(line);
  if (in.ReadLine(line, kTruLineBuffer)) scan.LastAngle = FloatFrom(line);
  scan.Angles[0] = scan.FirstAngle;
  if (in.ReadLine(line, kTruLineBuffer)) scan.Step = FloatFrom(line);
  ws.State.DispYMax = static_cast<float>(kTruScale);
  for (int n = 11; n <= 13; ++n) in.ReadLine(line, kTruLineBuffer);
  platform.SetCursor(TCursor::Wait);

  int i = 1;
  while (in.ReadLine(line, kTruLineBuffer)) {
    scan.Intensities[i] = static_cast<float>(DoubleFrom(line) * kTruScale);
    // Each angle is the previous one plus the step, stored as float: rounding accumulates.
    scan.Angles[i] = static_cast<float>(static_cast<double>(scan.Angles[i - 1]) + scan.Step);
    if (i > kTruLastIndex) break;
    ++i;
  }
  scan.Count = static_cast<int16_t>(i - 1);
  return true;
}

}  // namespace oreval
