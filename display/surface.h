// The abstract drawing surface every page is drawn on: window, printer, SVG/PDF/PNG, clipboard, tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace oreval {

struct TColor {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const TColor&) const = default;
};

enum class TPenStyle { Solid, Dash, Dot };

struct TPen {
  TColor Color{};
  double Width = 1;  // page units; 0 draws the thinnest line the device has
  TPenStyle Style = TPenStyle::Solid;
  bool operator==(const TPen&) const = default;
};

enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Baseline, Bottom };

struct TFont {
  double Height = 12;  // page units (pixels of the page, never points)
  int Weight = 400;    // 400 normal, 700 bold
  std::string Family = "DejaVu Sans";
  bool Italic = false;
};

struct TPoint {
  double X = 0, Y = 0;  // page units, origin top left, y down
};

class Surface {
 public:
  virtual ~Surface() = default;

  // Maps a page of pageWidth × pageHeight units onto the device; isotropic keeps equal scales
  // and centres the page, anisotropic stretches it over the whole device.
  virtual void SetPageMapping(double pageWidth, double pageHeight, bool isotropic) = 0;
  virtual void SetPen(const TPen& pen) = 0;

  virtual void Line(double x0, double y0, double x1, double y1) = 0;
  virtual void Polyline(std::span<const TPoint> points) = 0;
  virtual void Rectangle(double x0, double y0, double x1, double y1) = 0;  // outline with the pen
  virtual void FillRectangle(double x0, double y0, double x1, double y1, TColor color) = 0;
  virtual void Ellipse(double x0, double y0, double x1, double y1) = 0;
  // UTF-8 text anchored at (x, y) by the alignments.
  virtual void Text(double x, double y, const std::string& text, const TFont& font, THAlign hAlign, TVAlign vAlign,
                    TColor color) = 0;

  // Width of the text in page units, for layouts that must keep texts apart. Surfaces without font metrics
  // answer a generous estimate: every character as wide as a wide digit of a broad sans face.
  virtual double TextWidth(const std::string& text, const TFont& font) {
    double characters = 0;
    for (const char c : text)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) characters += 1;  // UTF-8 lead bytes only
    return characters * font.Height * (font.Weight >= 600 ? 0.72 : 0.64);
  }

  virtual void SetClip(double x0, double y0, double x1, double y1) = 0;
  virtual void ClearClip() = 0;
  virtual void Save() = 0;
  virtual void Restore() = 0;
};

}  // namespace oreval
