// The standard file: search, reading, writing and merging of entries.
#include "analysis/standard_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace oreval {
namespace {

// Reads the file as a stream of numbers separated by white space, as the C library's stream input does: a
// position where no number starts (or the end of the text) ends the stream for good.
class TNumberStream {
 public:
  explicit TNumberStream(std::string_view text) : Text_(text) {}

  std::optional<double> Next() {
    if (Failed_) return std::nullopt;
    while (At_ < Text_.size() && IsSpace(Text_[At_])) ++At_;
    std::size_t start = At_;
    if (start < Text_.size() && Text_[start] == '+') ++start;  // from_chars takes no plus sign
    double value = 0;
    const auto [end, ec] = std::from_chars(Text_.data() + start, Text_.data() + Text_.size(), value);
    if (ec != std::errc() || !std::isfinite(value)) {
      Failed_ = true;
      return std::nullopt;
    }
    At_ = static_cast<std::size_t>(end - Text_.data());
    return value;
  }
  std::size_t At() const { return At_; }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  std::string_view Text_;
  std::size_t At_ = 0;
  bool Failed_ = false;
};

enum class TEntryRead { Entry, Terminator, End };

// One entry: Angle first; a terminating Angle 0 needs no further numbers, any other entry needs all five.
TEntryRead ReadEntry(TNumberStream& in, TStandardLine& line) {
  const auto angle = in.Next();
  if (!angle) return TEntryRead::End;
  if (*angle == 0) {
    line = {};
    return TEntryRead::Terminator;
  }
  double values[4];
  for (double& v : values) {
    const auto next = in.Next();
    if (!next) return TEntryRead::End;
    v = *next;
  }
  line = {*angle, values[0], values[1], values[2], values[3]};
  return TEntryRead::Entry;
}

// Shortest text that reads back to the value; values that came from a float print as that float.
std::string NumberText(double v) {
  char buffer[64];
  const float f = static_cast<float>(v);
  const auto result = static_cast<double>(f) == v ? std::to_chars(buffer, buffer + sizeof buffer, f)
                                                  : std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string AnalysisFolder(const Workspace& ws) { return ws.Settings.StartDir; }

std::string StandardFilePath(const Workspace& ws) { return AnalysisFolder(ws) + kStandardFileName; }

TStandardSearch FindStandardLine(std::string_view text, double angle) {
  TStandardSearch search;
  TNumberStream in(text);
  double best = 1000.0;
  TStandardLine line;
  while (ReadEntry(in, line) == TEntryRead::Entry) {
    search.LastRead = line;
    const double distance = std::fabs(angle - line.Angle);
    if (distance > best) return search;
    search.Selected = line;
    best = distance;
  }
  search.LastRead = line;
  return search;
}

// What follows the terminating entry: its further numbers on its own line belong to it, anything else is the
// user's (notes, entries kept out of use) and survives a rewrite.
std::string TextAfterTerminator(std::string_view text, std::size_t at) {
  auto onLine = [&](std::size_t i) { return i < text.size() && (text[i] == ' ' || text[i] == '\t'); };
  for (int n = 0; n < 4; ++n) {
    std::size_t i = at;
    while (onLine(i)) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc()) break;
    at = static_cast<std::size_t>(end - text.data());
  }
  return std::string(text.substr(at));
}

std::optional<TStandardChoice> ChooseStandardLine(std::string_view text, double angle) {
  const TStandardSearch search = FindStandardLine(text, angle);
  if (!search.Selected) return std::nullopt;
  TStandardChoice choice{*search.Selected, {*search.Selected}, std::fabs(angle - search.Selected->Angle)};
  if (choice.Distance <= kStandardInterpolateBeyond) return choice;
  const TStandardLine* below = nullptr;
  const TStandardLine* above = nullptr;
  const std::vector<TStandardLine> lines = ReadStandardLines(text);
  for (const TStandardLine& l : lines) {
    if (l.Angle <= angle && (!below || l.Angle > below->Angle)) below = &l;
    if (l.Angle > angle && (!above || l.Angle < above->Angle)) above = &l;
  }
  if (!below || !above) return choice;
  const double w = (angle - below->Angle) / (above->Angle - below->Angle);
  const auto mix = [w](double a, double b) { return a + w * (b - a); };
  choice.Line = {angle, mix(below->HalfWidthLeft, above->HalfWidthLeft),
                 mix(below->HalfWidthRight, above->HalfWidthRight), mix(below->ExponentLeft, above->ExponentLeft),
                 mix(below->ExponentRight, above->ExponentRight)};
  choice.Used = {*below, *above};
  choice.Distance = std::min(angle - below->Angle, above->Angle - angle);
  return choice;
}

TStandardContent ReadStandardFile(std::string_view text) {
  TStandardContent content;
  TNumberStream in(text);
  TStandardLine line;
  TEntryRead read;
  while ((read = ReadEntry(in, line)) == TEntryRead::Entry) content.Lines.push_back(line);
  content.Terminated = read == TEntryRead::Terminator;
  if (content.Terminated) content.Tail = TextAfterTerminator(text, in.At());
  return content;
}

std::vector<TStandardLine> ReadStandardLines(std::string_view text) { return ReadStandardFile(text).Lines; }

std::string StandardFileText(std::span<const TStandardLine> lines, std::string_view tail) {
  std::vector<TStandardLine> sorted(lines.begin(), lines.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.Angle < b.Angle; });
  std::string text;
  for (const auto& l : sorted) {
    text += NumberText(l.Angle) + ' ' + NumberText(l.HalfWidthLeft) + ' ' + NumberText(l.HalfWidthRight) + ' ' +
            NumberText(l.ExponentLeft) + ' ' + NumberText(l.ExponentRight) + '\n';
  }
  text += "0 0 0 0 0";
  if (tail.empty()) return text + "\n";
  // A note on the terminating entry's own line stays on it.
  return text +
         (tail.front() == '\n' || tail.front() == '\r' || tail.front() == ' ' || tail.front() == '\t' ? "" : " ") +
         std::string(tail);
}

TStandardLine StandardLineFromPeak(const TPeak& peak) {
  return {peak.Position, peak.WhmLeft, peak.WhmRight, peak.ExpoLeft, peak.ExpoRight};
}

TStandardMerge MergeStandardLines(std::span<const TStandardLine> existing, std::span<const TStandardLine> added,
                                  const TReplaceQuestion& replace) {
  TStandardMerge merge;
  merge.Lines.assign(existing.begin(), existing.end());
  for (const TStandardLine& entry : added) {
    // An angle of 0 would end the list early; no fitted peak sits at or below 0°.
    if (!(entry.Angle > 0)) continue;
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < merge.Lines.size(); ++i)
      if (std::fabs(merge.Lines[i].Angle - entry.Angle) <= kStandardSameLine) near.push_back(i);
    // Every near entry must be given up, or none is: a half-accepted replacement would lose an entry.
    const bool take = std::all_of(near.begin(), near.end(),
                                  [&](std::size_t i) { return !replace || replace(merge.Lines[i], entry); });
    if (!take) {
      merge.Kept.push_back(entry);
      continue;
    }
    for (auto i = near.rbegin(); i != near.rend(); ++i) {
      merge.Replaced.push_back(merge.Lines[*i]);
      merge.Lines.erase(merge.Lines.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    merge.Lines.push_back(entry);
    merge.Added.push_back(entry);
  }
  std::stable_sort(merge.Lines.begin(), merge.Lines.end(),
                   [](const auto& a, const auto& b) { return a.Angle < b.Angle; });
  return merge;
}

}  // namespace oreval
