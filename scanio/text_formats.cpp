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
#include "scanio/text_sniff.h"
#include "scanio/text_stream.h"

namespace oreval {
namespace {

constexpr std::size_t kPd3HeaderBuffer = 129;
constexpr std::size_t kPd3DataBuffer = 137;
constexpr std::size_t kZdsFieldBuffer = 16;  // 15 characters
constexpr std::size_t kZdsLineBuffer = 160;
constexpr std::size_t kCriLineBuffer = 160;
constexpr std::size_t kTruHeaderBuffer = 99;
constexpr std::size_t kTruLineBuffer = 39;

// A header's point count, kept to what the arrays take; a negative count declares no points.
int CappedCount(long count) { return std::clamp<int>(ToInt16(count), 0, kMaxScanPoints); }

float GridAngle(const TScanData& scan, int index) {
  return static_cast<float>(index * static_cast<double>(scan.Step) + scan.FirstAngle);
}

void NoteMissing(TScanData& scan, int declared) {
  if (scan.Count() < declared) scan.Notes.push_back(MissingNote(declared - scan.Count(), declared));
}

}  // namespace

TReadResult ReadPd3Scan(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  TScanData scan;
  scan.FirstAngle = options.FirstAngle;
  scan.LastAngle = options.LastAngle;
  scan.Step = options.Step;
  long declared = 0;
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
    if (has("&NPOINTS")) declared = ToInt16(ToInt16(LongFrom(line, eq + 1)) - 10L);
    if (has("&LASTX")) scan.LastAngle = FloatFrom(line, eq + 1);
    lastHeaderLine = line.find("&XYDATA") != std::string::npos;
  }
  const int count = CappedCount(declared);

  // The first token is the line's angle; each further token is the next intensity.
  while (scan.Count() < count && in.ReadLine(line, kPd3DataBuffer)) {
    const auto tokens = SplitTokens(line, " ");
    for (std::size_t t = 1; t < tokens.size() && scan.Count() < count; ++t)
      scan.Add(GridAngle(scan, scan.Count()), static_cast<float>(AtoF(tokens[t])));
  }
  NoteMissing(scan, count);
  return TReadResult::Accepted(std::move(scan));
}

TReadResult ReadZdsScan(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  TScanData scan;
  scan.LastAngle = options.LastAngle;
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
  const int count = CappedCount(LongFrom(field));
  in.ReadChar(comma);
  // The rest of the first line is ignored, its line end included, so that the first intensity line
  // belongs to the start angle and the last one is read.
  in.SkipLine();

  std::string line;
  while (scan.Count() < count && in.ReadLine(line, kZdsLineBuffer))
    scan.Add(GridAngle(scan, scan.Count()), FloatFrom(line));
  NoteMissing(scan, count);
  if (scan.Count() >= 1) scan.LastAngle = scan.Angles.back();
  return TReadResult::Accepted(std::move(scan));
}

TReadResult ReadCriScan(const std::vector<uint8_t>& bytes, const TReadOptions&) {
  TScanData scan;
  TTextStream in(bytes);
  std::string line;
  in.ReadLine(line, kCriLineBuffer);  // the title
  // One "angle,intensity" pair a line, the last one with or without a line end; blank lines are skipped.
  while (in.ReadLine(line, kCriLineBuffer)) {
    if (IsBlankLine(line)) continue;
    if (scan.Count() == kMaxScanPoints) {
      scan.Notes.push_back(CutNote(kMaxScanPoints));
      break;
    }
    const std::size_t comma = line.find(',');
    scan.Add(FloatFrom(line.substr(0, comma)), comma == std::string::npos ? 0.0f : FloatFrom(line, comma + 1));
  }
  SetRangeFromPairs(scan);
  return TReadResult::Accepted(std::move(scan));
}

TReadResult ReadTruScan(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  TScanData scan;
  scan.FirstAngle = options.FirstAngle;
  scan.LastAngle = options.LastAngle;
  scan.Step = options.Step;
  TTextStream in(bytes);
  std::string line;
  // A header line that is missing leaves its field as it was; one without a number gives 0.
  for (int n = 1; n <= 7; ++n) in.ReadLine(line, kTruHeaderBuffer);
  if (in.ReadLine(line, kTruHeaderBuffer)) scan.FirstAngle = FloatFrom(line);
  if (in.ReadLine(line, kTruLineBuffer)) scan.LastAngle = FloatFrom(line);
  if (in.ReadLine(line, kTruLineBuffer)) scan.Step = FloatFrom(line);
  scan.DispYMax = static_cast<float>(kTruScale);
  for (int n = 11; n <= 13; ++n) in.ReadLine(line, kTruLineBuffer);

  while (in.ReadLine(line, kTruLineBuffer)) {
    if (scan.Count() == kMaxScanPoints) {
      scan.Notes.push_back(CutNote(kMaxScanPoints));
      break;
    }
    // Point i lies i + 1 steps after the start, on the file's own grid (no float rounding summed up).
    scan.Add(GridAngle(scan.FirstAngle, scan.Step, scan.Count() + 1), static_cast<float>(DoubleFrom(line) * kTruScale));
  }
  return TReadResult::Accepted(std::move(scan));
}

bool SniffPd3(const std::vector<uint8_t>& bytes) {
  bool key = false;
  for (const std::string& line : LeadingTextLines(bytes, 60)) {
    key = key || line.find("&FIRSTX") != std::string::npos || line.find("&STEP SIZE") != std::string::npos;
    if (line.find("&XYDATA") != std::string::npos) return key;
  }
  return false;
}

bool SniffZds(const std::vector<uint8_t>& bytes) {
  const auto lines = LeadingTextLines(bytes, 6);
  if (lines.size() < 2) return false;
  const auto fields = SplitTokens(lines[0], ",");
  if (fields.size() < 3) return false;
  for (int k = 0; k < 3; ++k)
    if (!IsNumberLine(fields[static_cast<std::size_t>(k)], 1)) return false;
  if (!(AtoF(fields[0]) > 0) || !(AtoL(fields[2]) > 0)) return false;
  for (std::size_t n = 1; n < lines.size(); ++n)
    if (!IsNumberLine(lines[n], 1)) return false;
  return true;
}

bool SniffCri(const std::vector<uint8_t>& bytes) {
  const auto lines = LeadingTextLines(bytes, 40);
  int pairs = 0;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    if (IsBlankLine(lines[n])) continue;
    const auto fields = SplitTokens(lines[n], ",");
    if (fields.size() != 2 || !IsNumberLine(fields[0], 1) || !IsNumberLine(fields[1], 1)) return false;
    ++pairs;
  }
  return pairs >= 2;
}

bool SniffTru(const std::vector<uint8_t>& bytes) {
  const auto lines = LeadingTextLines(bytes, 40);
  if (lines.size() < 15) return false;
  for (std::size_t n = 7; n < 10; ++n)
    if (!IsNumberLine(lines[n], 1)) return false;
  const double first = AtoF(lines[7]), last = AtoF(lines[8]), step = AtoF(lines[9]);
  if (!(first < last) || !(step > 0) || step > last - first) return false;
  // The intensities are fractions of the full scale.
  for (std::size_t n = 13; n < lines.size(); ++n) {
    if (!IsNumberLine(lines[n], 1)) return false;
    const double v = AtoF(lines[n]);
    if (v < -1.0 || v > 1.5) return false;
  }
  return true;
}

}  // namespace oreval
