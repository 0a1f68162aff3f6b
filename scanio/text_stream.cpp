// Number extraction over in-memory text.
#include "scanio/text_stream.h"

#include <cctype>

#include "core/numtext.h"

namespace oreval {
namespace {

// Moves one cursor over bytes the caller owns and takes numbers, lines or characters from it.
// Every read tests Failed_ first and none clears it, so after one failure the later reads fail
// too, and a caller may test Good once after a series. LineEndAt decides for the line-based reads
// what ends a line. The free functions at the end work on text already read and do not touch the
// cursor.
bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

bool TTextStream::ExtractDouble(double& value) {
  if (Failed_) return false;
  while (Pos_ < Bytes_.size() && IsSpace(Bytes_[Pos_])) ++Pos_;
  // Sign, digits with one decimal point, then an exponent only when digits follow it.
  std::size_t p = Pos_;
  const std::size_t n = Bytes_.size();
  if (p < n && (Bytes_[p] == '+' || Bytes_[p] == '-')) ++p;
  std::size_t digits = 0;
  while (p < n && IsDigit(Bytes_[p])) ++p, ++digits;
  if (p < n && Bytes_[p] == '.') {
    ++p;
    while (p < n && IsDigit(Bytes_[p])) ++p, ++digits;
  }
  // Only the white space has been consumed at this point, and value keeps what it held.
  if (digits == 0) {
    Failed_ = true;
    return false;
  }
  if (p < n && (Bytes_[p] == 'e' || Bytes_[p] == 'E')) {
    // q looks ahead, and p follows only when a digit is found: "5e+x" yields 5 and leaves "e+x" in
    // the stream.
    std::size_t q = p + 1;
    if (q < n && (Bytes_[q] == '+' || Bytes_[q] == '-')) ++q;
    if (q < n && IsDigit(Bytes_[q])) {
      while (q < n && IsDigit(Bytes_[q])) ++q;
      p = q;
    }
  }
  value = AtoF(
      std::string(Bytes_.begin() + static_cast<std::ptrdiff_t>(Pos_), Bytes_.begin() + static_cast<std::ptrdiff_t>(p)));
  Pos_ = p;
  return true;
}

bool TTextStream::ExtractFloat(float& value) {
  double d = 0;
  if (!ExtractDouble(d)) return false;
  value = static_cast<float>(d);
  return true;
}

std::size_t TTextStream::LineEndAt(std::size_t p) const {
  const std::size_t n = Bytes_.size();
  if (p >= n) return 0;
  if (Bytes_[p] == '\n') return 1;
  if (Bytes_[p] == '\r') {
    if (p + 1 == n) return 1;
    if (Bytes_[p + 1] == '\n') return 2;
  }
  // A CR in the middle of the data is an ordinary character here, whereas LeadingTextLines ends a
  // line at it.
  return 0;
}

bool TTextStream::ReadLine(std::string& line, std::size_t bufferSize) {
  line.clear();
  if (Failed_ || AtEnd()) {
    Failed_ = true;
    return false;
  }
  // One character is set aside for a terminator, as in a C buffer. To move on inside a line,
  // bufferSize must be at least 2.
  const std::size_t limit = bufferSize > 0 ? bufferSize - 1 : 0;
  while (Pos_ < Bytes_.size()) {
    // Tested before the limit, so a line that just fills the buffer takes its line end along: with
    // bufferSize 5, "abcd" and its LF are one read and leave no empty line behind.
    if (const std::size_t end = LineEndAt(Pos_)) {
      Pos_ += end;
      return true;
    }
    if (line.size() >= limit) return true;  // split: the rest is the next line
    line.push_back(static_cast<char>(Bytes_[Pos_++]));
  }
  return true;
}

bool TTextStream::ReadUntil(std::string& text, std::size_t bufferSize, char delim) {
  text.clear();
  if (Failed_) return false;
  const std::size_t limit = bufferSize > 0 ? bufferSize - 1 : 0;
  while (Pos_ < Bytes_.size() && text.size() < limit) {
    // For '\n' the test goes through LineEndAt, so that the CR of a CR LF does not end up in the
    // text.
    if (delim == '\n' ? LineEndAt(Pos_) != 0 : Bytes_[Pos_] == static_cast<uint8_t>(delim)) break;
    text.push_back(static_cast<char>(Bytes_[Pos_++]));
  }
  // Empty text is a failure only at the end of the data; in front of a delimiter it is an empty
  // field.
  if (text.empty() && AtEnd()) Failed_ = true;
  return !Failed_;
}

bool TTextStream::ReadChar(uint8_t& c) {
  if (Failed_ || AtEnd()) {
    Failed_ = true;
    return false;
  }
  c = Bytes_[Pos_++];
  return true;
}

bool TTextStream::ReadLineEnd() {
  if (Failed_ || AtEnd()) {
    Failed_ = true;
    return false;
  }
  const std::size_t end = LineEndAt(Pos_);
  Pos_ += end ? end : 1;
  return true;
}

bool TTextStream::SkipLine() {
  if (Failed_ || AtEnd()) {
    Failed_ = true;
    return false;
  }
  while (Pos_ < Bytes_.size()) {
    if (const std::size_t end = LineEndAt(Pos_)) {
      Pos_ += end;
      break;
    }
    ++Pos_;
  }
  return true;
}

double DoubleFrom(const std::string& text, std::size_t from) {
  // Also keeps substr from throwing, which it does when from lies beyond the end.
  if (from >= text.size()) return 0.0;
  return AtoF(std::string_view(text).substr(from));
}

float FloatFrom(const std::string& text, std::size_t from) { return static_cast<float>(DoubleFrom(text, from)); }

long LongFrom(const std::string& text, std::size_t from) {
  if (from >= text.size()) return 0;
  return AtoL(std::string_view(text).substr(from));
}

std::size_t SkipBlanks(const std::string& text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  return from;
}

std::size_t SkipToken(const std::string& text, std::size_t from) {
  while (from < text.size() && text[from] != ' ') ++from;
  return from;
}

}  // namespace oreval
