// The first lines of a text file and number tokens, for the content recognisers.
#include "scanio/text_sniff.h"

#include <algorithm>

namespace oreval {
namespace {

// Cuts the beginning of a file into lines and tests their tokens, so that a format can be
// recognised without converting a number. LeadingTextLines supplies the lines, SplitTokens cuts
// one into tokens, and IsNumberLine passes each token to IsNumberToken. The tokens are views into
// the caller's line, which must outlive them.
constexpr std::size_t kSniffBytes = 1 << 16;  // recognisers look at the beginning of a file only

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<std::string> LeadingTextLines(const std::vector<uint8_t>& bytes, std::size_t maxLines) {
  std::vector<std::string> lines;
  std::string line;
  const std::size_t n = std::min(bytes.size(), kSniffBytes);
  for (std::size_t i = 0; i < n && lines.size() < maxLines; ++i) {
    const uint8_t c = bytes[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
      // Steps over the LF of a CR LF pair, which would otherwise add an empty line and shift the
      // later line numbers.
      if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
      continue;
    }
    if (c < 0x20 && c != '\t' && c != 0x1A) return {};  // 0x1A: the old end-of-file mark
    line.push_back(static_cast<char>(c));
  }
  // A last line without a line end counts only when the whole file was seen; at the 65536-byte
  // limit it may be cut inside a number.
  if (!line.empty() && lines.size() < maxLines && n == bytes.size()) lines.push_back(line);
  return lines;
}

std::vector<std::string_view> SplitTokens(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> tokens;
  std::size_t p = 0;
  while (p < line.size()) {
    const std::size_t begin = line.find_first_not_of(separators, p);
    if (begin == std::string_view::npos) break;
    // The last token has no separator behind it: find_first_of gives npos, which min turns into
    // the line's length.
    const std::size_t end = std::min(line.find_first_of(separators, begin), line.size());
    tokens.push_back(line.substr(begin, end - begin));
    p = end;
  }
  return tokens;
}

bool IsNumberToken(std::string_view t) {
  std::size_t p = 0;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
  std::size_t digits = 0;
  while (p < t.size() && IsDigit(t[p])) ++p, ++digits;
  if (p < t.size() && t[p] == '.') {
    ++p;
    while (p < t.size() && IsDigit(t[p])) ++p, ++digits;
  }
  // ".5" and "5." pass, while "+" and "." have no digit and fail here.
  if (digits == 0) return false;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    ++p;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
    std::size_t exponent = 0;
    while (p < t.size() && IsDigit(t[p])) ++p, ++exponent;
    if (exponent == 0) return false;
  }
  return p == t.size();
}

bool IsNumberLine(std::string_view line, std::size_t count, std::string_view separators) {
  const auto tokens = SplitTokens(line, separators);
  // A blank line is not a number line, even when count is 0.
  if (tokens.empty() || (count != 0 && tokens.size() != count)) return false;
  for (const auto t : tokens)
    if (!IsNumberToken(t)) return false;
  return true;
}

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace oreval
