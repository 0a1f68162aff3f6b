// The page recording: writing each drawing call as a line and reading the lines back into calls.
#include "display/page_recording.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/numtext.h"

namespace oreval {
namespace {

// %.17g reads back to the same double.
void AppendNumber(std::string& out, double value) {
  // The leading space is part of the format: TLineReader::Number demands exactly one before each
  // number.
  out += ' ';
  out += CFormat("%.17g", value);
}

void AppendBytes(std::string& out, const std::string& bytes) {
  out += ' ';
  // The size counts bytes, not characters, and lets the reader skip spaces and newlines inside the
  // text. "Arial" is written as " 5 Arial".
  out += std::to_string(bytes.size());
  out += ' ';
  out += bytes;
}

// Reads the words of one recorded line.
class TLineReader {
 public:
  explicit TLineReader(std::string_view text) : Text_(text) {}

  bool AtEnd() const { return Pos_ >= Text_.size(); }
  // At the end of the text this gives '\0', which ReplayCall rejects as an unknown call.
  char Call() { return Pos_ < Text_.size() ? Text_[Pos_++] : '\0'; }

  bool Number(double& value) {
    if (Pos_ >= Text_.size() || Text_[Pos_] != ' ') return false;
    ++Pos_;
    // The word ends before the next space or newline, or at the end of the text, where substr
    // clamps the oversized length. The copy gives strtod the terminating zero that a string_view
    // lacks.
    const std::string word(Text_.substr(Pos_, Text_.find_first_of(" \n", Pos_) - Pos_));
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    // The whole word must be a number, so "1.5x" fails. Infinity, NaN and values too large for a
    // double fail too, hence a recorded non-finite coordinate stops the replay at its line.
    if (end != word.c_str() + word.size() || !std::isfinite(value)) return false;
    Pos_ += word.size();
    return true;
  }

  bool Count(std::size_t& n, std::size_t limit) {
    double value = 0;
    // Range and wholeness are checked while the value is still a double, so the cast below cannot
    // overflow; -1 and 2.5 are refused.
    if (!Number(value) || value < 0 || value > static_cast<double>(limit) || value != std::floor(value)) return false;
    n = static_cast<std::size_t>(value);
    return true;
  }

  bool Bytes(std::string& bytes) {
    std::size_t n = 0;
    // The order matters: Pos_ must be known to lie inside the text before the subtraction, which
    // is unsigned and would wrap. The separating space is required even when n is 0.
    if (!Count(n, Text_.size()) || Pos_ >= Text_.size() || Text_[Pos_] != ' ' || Text_.size() - Pos_ - 1 < n)
      return false;
    bytes.assign(Text_.substr(Pos_ + 1, n));
    // Steps over the separator and the n bytes: for " 5 Arial", Count has consumed " 5" and this
    // moves on by 6.
    Pos_ += 1 + n;
    return true;
  }

  bool Color(TColor& color) {
    double r = 0, g = 0, b = 0;
    if (!Number(r) || !Number(g) || !Number(b)) return false;
    // Checked before the casts, because converting an out-of-range double to uint8_t is undefined.
    for (double c : {r, g, b})
      if (c < 0 || c > 255) return false;
    color = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    return true;
  }

  // Also catches surplus operands: they leave the reader on a space instead of the newline.
  bool EndOfLine() {
    if (Pos_ >= Text_.size() || Text_[Pos_] != '\n') return false;
    ++Pos_;
    return true;
  }

 private:
  std::string_view Text_;
  std::size_t Pos_ = 0;
};

// N comes from the array passed in, so the array's size sets how many operands a call takes.
template <std::size_t N>
bool ReadNumbers(TLineReader& in, double (&values)[N]) {
  for (double& v : values)
    if (!in.Number(v)) return false;
  return true;
}

// Reads one call's operands and makes the call; false when the line does not fit the call.
bool ReplayCall(char call, TLineReader& in, Surface& surface) {
  double v[4] = {};
  TColor color;
  switch (call) {
    case 'M': {
      double m[3];
      if (!ReadNumbers(in, m)) return false;
      surface.SetPageMapping(m[0], m[1], m[2] != 0);
      return true;
    }
    case 'P': {
      TPen pen;
      double p[2];
      // Operands are read left to right in the order SetPen writes them: colour, width, style. The
      // style is bounded to 0 to 2 before it is cast to the enum.
      if (!in.Color(pen.Color) || !ReadNumbers(in, p) || p[1] < 0 || p[1] > 2) return false;
      pen.Width = p[0];
      pen.Style = static_cast<TPenStyle>(static_cast<int>(p[1]));
      surface.SetPen(pen);
      return true;
    }
    case 'L':
    case 'R':
    case 'E':
    case 'C':
      // These four calls share one operand layout, two corner or end points, so one read serves
      // them all.
      if (!ReadNumbers(in, v)) return false;
      if (call == 'L') surface.Line(v[0], v[1], v[2], v[3]);
      if (call == 'R') surface.Rectangle(v[0], v[1], v[2], v[3]);
      if (call == 'E') surface.Ellipse(v[0], v[1], v[2], v[3]);
      if (call == 'C') surface.SetClip(v[0], v[1], v[2], v[3]);
      return true;
    case 'F':
      if (!ReadNumbers(in, v) || !in.Color(color)) return false;
      surface.FillRectangle(v[0], v[1], v[2], v[3], color);
      return true;
    case 'Y': {
      std::size_t n = 0;
      // The cap of 16,777,216 points bounds the allocation below, which happens before any
      // coordinate is read.
      if (!in.Count(n, 1u << 24)) return false;
      std::vector<TPoint> points(n);
      for (TPoint& p : points)
        if (!in.Number(p.X) || !in.Number(p.Y)) return false;
      // Reached only when all points were read, so a damaged polyline draws nothing.
      surface.Polyline(points);
      return true;
    }
    case 'T': {
      double t[7];
      TFont font;
      std::string text;
      // Must follow PageRecorder::Text: x, y, height, weight, italic, the two alignments, colour,
      // then family and text.
      if (!ReadNumbers(in, t) || !in.Color(color) || !in.Bytes(font.Family) || !in.Bytes(text)) return false;
      if (t[5] < 0 || t[5] > 2 || t[6] < 0 || t[6] > 2) return false;
      font.Height = t[2];
      font.Weight = static_cast<int>(t[3]);
      font.Italic = t[4] != 0;
      surface.Text(t[0], t[1], text, font, static_cast<THAlign>(static_cast<int>(t[5])),
                   static_cast<TVAlign>(static_cast<int>(t[6])), color);
      return true;
    }
    case 'c':
      surface.ClearClip();
      return true;
    case 'S':
      surface.Save();
      return true;
    case 'O':
      surface.Restore();
      return true;
    // An empty line ends up here too, since its newline is taken as the call letter.
    default:
      return false;
  }
}

}  // namespace

// Leaves the line open, because Polyline and Text append more operands; each caller adds the
// newline itself.
void PageRecorder::Numbers(char call, std::initializer_list<double> values) {
  Text_ += call;
  for (double v : values) AppendNumber(Text_, v);
}

void PageRecorder::SetPageMapping(double pageWidth, double pageHeight, bool isotropic) {
  // A 1920 by 1440 isotropic mapping becomes "M 1920 1440 1".
  Numbers('M', {pageWidth, pageHeight, isotropic ? 1.0 : 0.0});
  Text_ += '\n';
}

void PageRecorder::SetPen(const TPen& pen) {
  Numbers('P', {double(pen.Color.R), double(pen.Color.G), double(pen.Color.B), pen.Width,
                double(static_cast<int>(pen.Style))});
  Text_ += '\n';
}

void PageRecorder::Line(double x0, double y0, double x1, double y1) {
  Numbers('L', {x0, y0, x1, y1});
  Text_ += '\n';
}

void PageRecorder::Polyline(std::span<const TPoint> points) {
  // The count goes first so the reader can size its vector: two points give "Y 2 0 0 10 5". A
  // count above ReplayCall's cap is refused on replay.
  Numbers('Y', {double(points.size())});
  for (const TPoint& p : points) {
    AppendNumber(Text_, p.X);
    AppendNumber(Text_, p.Y);
  }
  Text_ += '\n';
}

void PageRecorder::Rectangle(double x0, double y0, double x1, double y1) {
  Numbers('R', {x0, y0, x1, y1});
  Text_ += '\n';
}

void PageRecorder::FillRectangle(double x0, double y0, double x1, double y1, TColor color) {
  Numbers('F', {x0, y0, x1, y1, double(color.R), double(color.G), double(color.B)});
  Text_ += '\n';
}

void PageRecorder::Ellipse(double x0, double y0, double x1, double y1) {
  Numbers('E', {x0, y0, x1, y1});
  Text_ += '\n';
}

void PageRecorder::Text(double x, double y, const std::string& text, const TFont& font, THAlign hAlign, TVAlign vAlign,
                        TColor color) {
  Numbers('T', {x, y, font.Height, double(font.Weight), font.Italic ? 1.0 : 0.0, double(static_cast<int>(hAlign)),
                double(static_cast<int>(vAlign)), double(color.R), double(color.G), double(color.B)});
  // The strings come after all numbers, family before text, as the reader expects them.
  AppendBytes(Text_, font.Family);
  AppendBytes(Text_, text);
  Text_ += '\n';
}

void PageRecorder::SetClip(double x0, double y0, double x1, double y1) {
  Numbers('C', {x0, y0, x1, y1});
  Text_ += '\n';
}

// Case matters: 'c' clears the clip and 'C' sets one. Restore is 'O', as 'R' stands for Rectangle.
void PageRecorder::ClearClip() { Text_ += "c\n"; }
void PageRecorder::Save() { Text_ += "S\n"; }
void PageRecorder::Restore() { Text_ += "O\n"; }

bool ReplayPage(std::string_view recording, Surface& surface) {
  TLineReader in(recording);
  while (!in.AtEnd()) {
    const char call = in.Call();
    // The call is made before its line end is checked, so a line with surplus operands still draws
    // before the replay returns false. An empty recording returns true.
    if (!ReplayCall(call, in, surface) || !in.EndOfLine()) return false;
  }
  return true;
}

}  // namespace oreval
