// MDI, MacDiff DIF and XDA readers. MDI (JADE / RIGAKU): a title line, a line of blank-separated
// tokens (start, step, -, -, -, end, count), then intensities in 8-character fields. MacDiff: seven
// CR-ended records ("***XRD***", -, start, count, step, anode, -) read in binary mode, then big-endian
// 16-bit counts. XDA: a title, an ignored line, start, end and step in 10-character fields, then
// intensities in 7-character fields, as the XDA writer lays them out. Written from the layout
// descriptions; no instrument file of these formats has been tried.
#include "scanio/mdi_dif_xda.h"

#include <algorithm>
#include <string>

#include "core/numtext.h"
#include "scanio/text_stream.h"

namespace oreval {
namespace {

constexpr std::size_t kMdiLineBuffer = 129;
constexpr std::size_t kMdiFieldWidth = 8;
constexpr std::size_t kMacDiffRecordBuffer = 100;      // 99 characters
constexpr std::size_t kMacDiffLongRecordBuffer = 256;  // the ignored records, 255 characters
constexpr std::size_t kMacDiffValueColumn = 14;        // values start at the 15th character
constexpr uint8_t kMacDiffRecordEnd = '\r';
constexpr std::size_t kXdaLineBuffer = 99;
constexpr std::size_t kXdaHeaderField = 11;  // 10 characters
constexpr std::size_t kXdaFieldWidth = 7;

struct TAnode {
  const char* Symbol;
  float Lambda1, Lambda2;  // Å
};
// Searched in this order; a later match overrides an earlier one.
constexpr TAnode kAnodes[] = {
    {"Co", 1.788965f, 1.79285f}, {"Cu", 1.540562f, 1.54439f}, {"Mo", 0.7093f, 0.71359f},
    {"Fe", 1.936042f, 1.93998f}, {"Cr", 2.2897f, 2.293606f},
};

float GridAngle(const TScan& scan, int index) {
  return static_cast<float>(index * static_cast<double>(scan.Step) + scan.FirstAngle);
}

// One CR-ended record: the delimited read, then the single-character read of its end.
std::string ReadRecord(TTextStream& in, std::size_t bufferSize) {
  std::string record;
  uint8_t end = 0;
  in.ReadUntil(record, bufferSize, static_cast<char>(kMacDiffRecordEnd));
  in.ReadChar(end);
  return record;
}

}  // namespace

bool ReadMdiScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  TTextStream in(bytes);
  std::string line;
  in.ReadLine(line, kMdiLineBuffer);
  in.ReadLine(line, kMdiLineBuffer);
  // Tokens 3 to 6 all land in LastAngle, so token 6 remains; the scans stop at the end of the line.
  std::size_t p = SkipBlanks(line, 0);
  scan.FirstAngle = FloatFrom(line, p);
  p = SkipBlanks(line, SkipToken(line, p));
  scan.Step = FloatFrom(line, p);
  for (int token = 3; token <= 6; ++token) {
    p = SkipBlanks(line, SkipToken(line, p));
    scan.LastAngle = FloatFrom(line, p);
  }
  p = SkipBlanks(line, SkipToken(line, p));
  const int count = std::min<int>(ToInt16(LongFrom(line, p)), kMdiMaxCount);
  scan.Count = static_cast<int16_t>(count);
  platform.SetCursor(TCursor::Wait);

  // Data from entry 1; a negative value ends them and is kept, and a line with more values than
  // needed stops after the one that passes the count. Without a terminator they end with the file.
  int j = 0;
  bool end = false;
  while (!end && j < count && in.ReadLine(line, kMdiLineBuffer)) {
    const std::size_t fields = line.size() / kMdiFieldWidth;
    for (std::size_t f = 0; f < fields; ++f) {
      ++j;
      scan.Intensities[j] = FloatFrom(line, kMdiFieldWidth * f);
      scan.Angles[j] = GridAngle(scan, j);
      if (scan.Intensities[j] < 0 || j > count) {
        end = true;
        break;
      }
    }
  }
  scan.Count = static_cast<int16_t>(j);
  scan.LastAngle = scan.Angles[j];
  return true;
}

bool ReadMacDiffScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  TTextStream in(bytes);
  const std::string signature = ReadRecord(in, kMacDiffRecordBuffer);
  if (!signature.starts_with(kMacDiffSignature)) {
    platform.Message(kNotMacDiffText, kNotMacDiffCaption, TMsgIcon::Stop, true);
    return false;
  }
  ReadRecord(in, kMacDiffLongRecordBuffer);
  scan.FirstAngle = FloatFrom(ReadRecord(in, kMacDiffRecordBuffer), kMacDiffValueColumn);
  // The header's count, kept to the angles the reader fills; below 0 it declares no points.
  const int count = std::clamp<int>(ToInt16(LongFrom(ReadRecord(in, kMacDiffRecordBuffer), kMacDiffValueColumn)), 0,
                                    kMacDiffMaxCount);
  scan.Count = static_cast<int16_t>(count);
  scan.Step = FloatFrom(ReadRecord(in, kMacDiffRecordBuffer), kMacDiffValueColumn);
  scan.LastAngle = static_cast<float>(count * static_cast<double>(scan.Step) + scan.FirstAngle);
  const std::string anode = ReadRecord(in, kMacDiffRecordBuffer);
  for (const TAnode& a : kAnodes) {
    if (anode.find(a.Symbol) == std::string::npos) continue;
    scan.Lambda1 = a.Lambda1;
    scan.Lambda2 = a.Lambda2;
  }
  scan.LambdaMean = static_cast<float>((2.0 * scan.Lambda1 + scan.Lambda2) / 3.0);
  ReadRecord(in, kMacDiffLongRecordBuffer);
  scan.Angles[0] = scan.FirstAngle;
  ws.State.DispYMax = kMacDiffDispYMax;
  platform.SetCursor(TCursor::Wait);

  // Count - 1 values follow although Count points are declared; a short file ends them early.
  for (int i = 0; i < count - 1; ++i) {
    uint8_t high = 0, low = 0;
    if (!in.ReadChar(high) || !in.ReadChar(low)) break;
    scan.Intensities[i] = static_cast<float>(high * 256 + low);
  }
  for (int i = 0; i <= count; ++i) scan.Angles[i] = GridAngle(scan, i);
  return true;
}

bool ReadXdaScan(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform) {
  TScan& scan = ws.Scan;
  TTextStream in(bytes);
  std::string line;
  in.ReadLine(line, kXdaLineBuffer);
  in.ReadLine(line, kXdaLineBuffer);
  platform.SetCursor(TCursor::Wait);
  std::string field;
  in.ReadUntil(field, kXdaHeaderField, '\n');
  scan.FirstAngle = FloatFrom(field);
  in.ReadUntil(field, kXdaHeaderField, '\n');
  scan.LastAngle = FloatFrom(field);
  in.ReadUntil(field, kXdaHeaderField, '\n');
  scan.Step = FloatFrom(field);
  in.ReadLine(line, kXdaLineBuffer);
  scan.Angles[0] = scan.FirstAngle;

  // The first value belongs to the start angle, as the writer puts it, so entries 0 to Count - 1 come
  // back where they were saved from. At most 14 fields of a line fit the line buffer.
  int j = 0;
  while (j < kXdaMaxCount && in.ReadLine(line, kXdaLineBuffer)) {
    const std::size_t fields = line.size() / kXdaFieldWidth;
    for (std::size_t f = 0; f < fields && j < kXdaMaxCount; ++f, ++j) {
      scan.Angles[j] = GridAngle(scan, j);
      scan.Intensities[j] = FloatFrom(line, kXdaFieldWidth * f);
    }
  }
  scan.Count = static_cast<int16_t>(j);
  return true;
}

}  // namespace oreval
