// A read cursor over a text file's bytes with C stream-extraction semantics for numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace oreval {

class TTextStream {
 public:
  explicit TTextStream(const std::vector<uint8_t>& bytes) : Bytes_(bytes) {}

  // Neither failed nor bad; the end of the data alone does not make it fail.
  bool Good() const { return !Failed_; }
  bool AtEnd() const { return Pos_ >= Bytes_.size(); }
  std::size_t Position() const { return Pos_; }

  // Skips white space and converts the longest number prefix; on failure nothing is stored and the
  // stream fails, as formatted extraction does.
  bool ExtractFloat(float& value);
  bool ExtractDouble(double& value);

  // Line read into a buffer of bufferSize characters: at most bufferSize - 1 characters up to the line
  // end, which is consumed and dropped; the rest of a longer line is read as the next line. "\n" and
  // "\r\n" (and a CR at the end of the data) end a line. Fails, leaving line empty, when nothing is left.
  bool ReadLine(std::string& line, std::size_t bufferSize);
  // Delimited read: at most bufferSize - 1 characters up to, not including, delim, which stays in the
  // stream (for '\n' a CR LF stays whole). Fails when the data end before it stores a character; an
  // empty field in front of its delimiter is read as empty text.
  bool ReadUntil(std::string& text, std::size_t bufferSize, char delim);
  // Single-character read; fails at the end of the data.
  bool ReadChar(uint8_t& c);
  // Consumes a line end ("\n" or "\r\n" as one) or, where there is none, one character.
  bool ReadLineEnd();
  // Drops everything up to and including the next line end.
  bool SkipLine();

 private:
  // Length of the line end at p ("\n", "\r\n" or a final "\r"), 0 when there is none.
  std::size_t LineEndAt(std::size_t p) const;

  const std::vector<uint8_t>& Bytes_;
  std::size_t Pos_ = 0;
  bool Failed_ = false;
};

// The C conversions of a line's text from character `from` on; past the end of the text they give 0.
float FloatFrom(const std::string& text, std::size_t from = 0);
double DoubleFrom(const std::string& text, std::size_t from = 0);
long LongFrom(const std::string& text, std::size_t from = 0);

// Token scans of header lines; only blanks separate (a tab belongs to its token), and they stop at the
// end of the text.
std::size_t SkipBlanks(const std::string& text, std::size_t from);
std::size_t SkipToken(const std::string& text, std::size_t from);

}  // namespace oreval
