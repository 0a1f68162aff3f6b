// MDI, MacDiff DIF and XDA readers. MDI (JADE / RIGAKU): a title line, a line of blank-separated
// tokens (start, step, -, -, -, end, count), then intensities in 8-character fields. MacDiff: seven
// CR-ended records ("***XRD***", -, start, count, step, anode, -) read in binary mode, then big-endian
// 16-bit counts. XDA: a title, an ignored line, start, end and step in 10-character fields, then
// intensities in 7-character fields, as the XDA writer lays them out. Written from the layout
// descriptions; no instrument file of these formats has been tried.
#include "scanio/mdi_dif_xda.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/numtext.h"
#include "scanio/text_sniff.h"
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

float GridAngle(const TScanData& scan, int index) {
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

TReadResult ReadMdiScan(const std::vector<uint8_t>& bytes, const TReadOptions&) {
  TScanData scan;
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
  const int count = std::clamp<int>(ToInt16(LongFrom(line, p)), 0, kMaxScanPoints);

  // Point k lies at (k + 1) steps from the start. A negative value ends the data and is kept, and a line
  // with more values than needed stops after the one that passes the count. Without a terminator the data
  // end with the file.
  bool end = false;
  while (!end && scan.Count() < count && in.ReadLine(line, kMdiLineBuffer)) {
    const std::size_t fields = line.size() / kMdiFieldWidth;
    for (std::size_t f = 0; f < fields; ++f) {
      const float value = FloatFrom(line, kMdiFieldWidth * f);
      scan.Add(GridAngle(scan, scan.Count() + 1), value);
      if (value < 0 || scan.Count() > count) {
        end = true;
        break;
      }
    }
  }
  if (!end && scan.Count() < count) scan.Notes.push_back(MissingNote(count - scan.Count(), count));
  if (scan.Count() >= 1) scan.LastAngle = scan.Angles.back();
  return TReadResult::Accepted(std::move(scan));
}

TReadResult ReadMacDiffScan(const std::vector<uint8_t>& bytes, const TReadOptions&) {
  TScanData scan;
  TTextStream in(bytes);
  const std::string signature = ReadRecord(in, kMacDiffRecordBuffer);
  if (!signature.starts_with(kMacDiffSignature)) return TReadResult::Refused(kNotMacDiffText, kNotMacDiffCaption);
  ReadRecord(in, kMacDiffLongRecordBuffer);
  scan.FirstAngle = FloatFrom(ReadRecord(in, kMacDiffRecordBuffer), kMacDiffValueColumn);
  const long declared = ToInt16(LongFrom(ReadRecord(in, kMacDiffRecordBuffer), kMacDiffValueColumn));
  scan.Step = FloatFrom(ReadRecord(in, kMacDiffRecordBuffer), kMacDiffValueColumn);
  scan.LastAngle = static_cast<float>(static_cast<double>(declared) * static_cast<double>(scan.Step) + scan.FirstAngle);
  const std::string anode = ReadRecord(in, kMacDiffRecordBuffer);
  float lambda1 = 1.540562f, lambda2 = 1.54439f;
  bool known = false;
  for (const TAnode& a : kAnodes) {
    if (anode.find(a.Symbol) == std::string::npos) continue;
    lambda1 = a.Lambda1;
    lambda2 = a.Lambda2;
    known = true;
  }
  // An anode the table lacks keeps the workspace's wavelengths.
  if (known) {
    scan.Lambda1 = lambda1;
    scan.Lambda2 = lambda2;
    scan.LambdaMean = static_cast<float>((2.0 * lambda1 + lambda2) / 3.0);
  }
  ReadRecord(in, kMacDiffLongRecordBuffer);
  scan.DispYMax = kMacDiffDispYMax;

  // Every declared point, the last one included; a short file ends them early.
  const int count = std::clamp<int>(static_cast<int>(declared), 0, kMaxScanPoints);
  for (int i = 0; i < count; ++i) {
    uint8_t high = 0, low = 0;
    if (!in.ReadChar(high) || !in.ReadChar(low)) break;
    scan.Add(GridAngle(scan, i), static_cast<float>(high * 256 + low));
  }
  if (declared > kMaxScanPoints && scan.Count() == kMaxScanPoints) scan.Notes.push_back(CutNote(kMaxScanPoints));
  if (scan.Count() < count) scan.Notes.push_back(MissingNote(count - scan.Count(), count));
  return TReadResult::Accepted(std::move(scan));
}

TReadResult ReadXdaScan(const std::vector<uint8_t>& bytes, const TReadOptions&) {
  TScanData scan;
  TTextStream in(bytes);
  std::string line;
  in.ReadLine(line, kXdaLineBuffer);
  in.ReadLine(line, kXdaLineBuffer);
  std::string field;
  in.ReadUntil(field, kXdaHeaderField, '\n');
  scan.FirstAngle = FloatFrom(field);
  in.ReadUntil(field, kXdaHeaderField, '\n');
  scan.LastAngle = FloatFrom(field);
  in.ReadUntil(field, kXdaHeaderField, '\n');
  scan.Step = FloatFrom(field);
  in.ReadLine(line, kXdaLineBuffer);

  // The first value belongs to the start angle, as the writer puts it. At most 14 fields of a line fit
  // the line buffer.
  bool cut = false;
  while (!cut && in.ReadLine(line, kXdaLineBuffer)) {
    const std::size_t fields = line.size() / kXdaFieldWidth;
    for (std::size_t f = 0; f < fields; ++f) {
      if (scan.Count() == kMaxScanPoints) {
        scan.Notes.push_back(CutNote(kMaxScanPoints));
        cut = true;
        break;
      }
      scan.Add(GridAngle(scan, scan.Count()), FloatFrom(line, kXdaFieldWidth * f));
    }
  }
  return TReadResult::Accepted(std::move(scan));
}

bool SniffMdi(const std::vector<uint8_t>& bytes) {
  const auto lines = LeadingTextLines(bytes, 6);
  if (lines.size() < 3) return false;
  const auto tokens = SplitTokens(lines[1], " ");
  if (tokens.size() < 7) return false;
  for (const std::size_t t : {0u, 1u, 5u, 6u})
    if (!IsNumberToken(tokens[t])) return false;
  if (tokens[6].find_first_of(".eE") != std::string_view::npos || !(AtoL(tokens[6]) > 0)) return false;
  if (!(AtoF(tokens[1]) > 0) || !(AtoF(tokens[0]) < AtoF(tokens[5]))) return false;
  const std::string& data = lines[2];
  if (data.size() < kMdiFieldWidth) return false;
  for (std::size_t f = 0; f < data.size() / kMdiFieldWidth; ++f)
    if (!IsNumberLine(data.substr(kMdiFieldWidth * f, kMdiFieldWidth), 1)) return false;
  return true;
}

bool SniffMacDiff(const std::vector<uint8_t>& bytes) {
  const std::size_t n = std::strlen(kMacDiffSignature);
  if (bytes.size() < n || std::memcmp(bytes.data(), kMacDiffSignature, n) != 0) return false;
  // The seven header records end before the data.
  const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 2048));
  return std::count(bytes.begin(), end, kMacDiffRecordEnd) >= 7;
}

bool SniffXda(const std::vector<uint8_t>& bytes) {
  const auto lines = LeadingTextLines(bytes, 6);
  if (lines.size() < 4 || lines[2].size() < 3 * (kXdaHeaderField - 1)) return false;
  for (std::size_t f = 0; f < 3; ++f)
    if (!IsNumberLine(lines[2].substr(f * (kXdaHeaderField - 1), kXdaHeaderField - 1), 1)) return false;
  const auto values = SplitTokens(lines[3]);
  if (values.empty() || !IsNumberLine(lines[3])) return false;
  return SplitTokens(lines[2]).size() >= 4 || values.front().back() == '.';
}

}  // namespace oreval
