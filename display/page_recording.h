// A page as text: a surface that records every drawing call, and the replay of that text onto any surface,
// so a page can be handed to another process (the batch tool's PDF/PNG export) without a toolkit here.
#pragma once

#include <string>
#include <string_view>

#include "display/surface.h"

namespace oreval {

// One line per call: a letter naming it, then its numbers in exact text; a text call carries its font
// family and its UTF-8 text as byte counts followed by the bytes, so any byte may appear in them.
class PageRecorder : public Surface {
 public:
  void SetPageMapping(double pageWidth, double pageHeight, bool isotropic) override;
  void SetPen(const TPen& pen) override;
  void Line(double x0, double y0, double x1, double y1) override;
  void Polyline(std::span<const TPoint> points) override;
  void Rectangle(double x0, double y0, double x1, double y1) override;
  void FillRectangle(double x0, double y0, double x1, double y1, TColor color) override;
  void Ellipse(double x0, double y0, double x1, double y1) override;
  void Text(double x, double y, const std::string& text, const TFont& font, THAlign hAlign, TVAlign vAlign,
            TColor color) override;
  void SetClip(double x0, double y0, double x1, double y1) override;
  void ClearClip() override;
  void Save() override;
  void Restore() override;

  const std::string& Recording() const { return Text_; }

 private:
  std::string Text_;
  void Numbers(char call, std::initializer_list<double> values);
};

// Draws a recording onto the surface; false (after drawing what came before) at the first malformed line.
bool ReplayPage(std::string_view recording, Surface& surface);

}  // namespace oreval
