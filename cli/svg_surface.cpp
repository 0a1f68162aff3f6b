// SVG output of the drawing primitives; page units become SVG user units one to one.
#include "cli/svg_surface.h"

#include <algorithm>
#include <cmath>

#include "core/file_io.h"
#include "core/numtext.h"

namespace oreval::batch {
namespace {

// Turns drawing calls into SVG elements appended in call order to one text buffer, so later shapes
// paint over earlier ones. Calls share the pen set last, which styles outlines, and the count of
// open clip groups; filled rectangles and text carry their own colour instead. A clip opens a
// group around whatever is drawn next, until it is cleared. Document then puts header, white
// background and closing tags around the buffer, and WriteSvgPage runs a painter on a new surface
// and saves that text.
std::string Num(double v) { return CFormat("%.2f", v); }

std::string Colour(TColor c) { return CFormat("#%02x%02x%02x", c.R, c.G, c.B); }

// Works in one pass over the input, so the ampersands it inserts are not escaped again: "a<b"
// becomes "a&lt;b". Quotes are replaced too because the font family goes inside a quoted
// attribute.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// The size is read when Document builds the header, so coordinates already in the body are not
// rescaled.
void SvgSurface::SetPageMapping(double pageWidth, double pageHeight, bool) {
  Width_ = pageWidth;
  Height_ = pageHeight;
}

std::string SvgSurface::StrokeAttributes() const {
  // A pen width of zero or less is drawn one user unit wide; "fill none" keeps shapes beneath an
  // outline visible.
  std::string a = " fill=\"none\" stroke=\"" + Colour(Pen_.Color) + "\" stroke-width=\"" +
                  Num(Pen_.Width > 0 ? Pen_.Width : 1) + "\"";
  if (Pen_.Style == TPenStyle::Dash) a += " stroke-dasharray=\"18,6\"";
  if (Pen_.Style == TPenStyle::Dot) a += " stroke-dasharray=\"3,3\"";
  return a;
}

void SvgSurface::Line(double x0, double y0, double x1, double y1) {
  Body_ << "<line x1=\"" << Num(x0) << "\" y1=\"" << Num(y0) << "\" x2=\"" << Num(x1) << "\" y2=\"" << Num(y1) << "\""
        << StrokeAttributes() << "/>\n";
}

void SvgSurface::Polyline(std::span<const TPoint> points) {
  if (points.empty()) return;
  Body_ << "<polyline points=\"";
  for (const TPoint& p : points) Body_ << Num(p.X) << ',' << Num(p.Y) << ' ';
  Body_ << "\"" << StrokeAttributes() << "/>\n";
}

void SvgSurface::Rectangle(double x0, double y0, double x1, double y1) {
  // SVG does not accept negative sizes, so the corners may come in either order: x0 = 30 and x1 =
  // 10 give x = 10 and width = 20.
  Body_ << "<rect x=\"" << Num(std::min(x0, x1)) << "\" y=\"" << Num(std::min(y0, y1)) << "\" width=\""
        << Num(std::abs(x1 - x0)) << "\" height=\"" << Num(std::abs(y1 - y0)) << "\"" << StrokeAttributes() << "/>\n";
}

void SvgSurface::FillRectangle(double x0, double y0, double x1, double y1, TColor color) {
  Body_ << "<rect x=\"" << Num(std::min(x0, x1)) << "\" y=\"" << Num(std::min(y0, y1)) << "\" width=\""
        << Num(std::abs(x1 - x0)) << "\" height=\"" << Num(std::abs(y1 - y0)) << "\" fill=\"" << Colour(color)
        << "\" stroke=\"none\"/>\n";
}

void SvgSurface::Ellipse(double x0, double y0, double x1, double y1) {
  Body_ << "<ellipse cx=\"" << Num((x0 + x1) / 2) << "\" cy=\"" << Num((y0 + y1) / 2) << "\" rx=\""
        << Num(std::abs(x1 - x0) / 2) << "\" ry=\"" << Num(std::abs(y1 - y0) / 2) << "\"" << StrokeAttributes()
        << "/>\n";
}

void SvgSurface::Text(double x, double y, const std::string& text, const TFont& font, THAlign hAlign, TVAlign vAlign,
                      TColor color) {
  const char* anchor = hAlign == THAlign::Left ? "start" : hAlign == THAlign::Center ? "middle" : "end";
  const char* baseline = vAlign == TVAlign::Top      ? "text-before-edge"
                         : vAlign == TVAlign::Bottom ? "text-after-edge"
                                                     : "alphabetic";
  Body_ << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" font-family=\"" << Escape(font.Family)
        << "\" font-size=\"" << Num(font.Height) << "\" font-weight=\"" << font.Weight << "\""
        << (font.Italic ? " font-style=\"italic\"" : "") << " text-anchor=\"" << anchor << "\" dominant-baseline=\""
        << baseline << "\" fill=\"" << Colour(color) << "\" xml:space=\"preserve\">" << Escape(text) << "</text>\n";
}

void SvgSurface::SetClip(double x0, double y0, double x1, double y1) {
  // Ends the previous clip first, because nested groups would intersect the two areas instead of
  // replacing one with the other.
  ClearClip();
  // The counter is not reset when a clip ends, so ids stay unique in the document and a group
  // refers to its own rectangle.
  const int id = ++ClipCount_;
  Body_ << "<clipPath id=\"c" << id << "\"><rect x=\"" << Num(std::min(x0, x1)) << "\" y=\"" << Num(std::min(y0, y1))
        << "\" width=\"" << Num(std::abs(x1 - x0)) << "\" height=\"" << Num(std::abs(y1 - y0))
        << "\"/></clipPath>\n<g clip-path=\"url(#c" << id << ")\">\n";
  ++OpenClipGroups_;
}

void SvgSurface::ClearClip() {
  for (; OpenClipGroups_ > 0; --OpenClipGroups_) Body_ << "</g>\n";
}

void SvgSurface::Save() {}
void SvgSurface::Restore() { ClearClip(); }

std::string SvgSurface::Document() const {
  std::string closing;
  // Open groups are closed in a local string, not in the body, so drawing can go on after this
  // call.
  for (int i = 0; i < OpenClipGroups_; ++i) closing += "</g>\n";
  // The displayed size is half the viewBox: the default 1920 by 1440 page shows at 960 by 720.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         Num(Width_ / 2) + "\" height=\"" + Num(Height_ / 2) + "\" viewBox=\"0 0 " + Num(Width_) + " " + Num(Height_) +
         "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" + Body_.str() + closing + "</svg>\n";
}

bool WriteSvgPage(const PagePainter& page, const std::string& path) {
  SvgSurface surface;
  page(surface);
  return WriteFileAtomically(path, surface.Document());
}

}  // namespace oreval::batch
