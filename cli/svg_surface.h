// A plain C++ SVG surface so the batch tool writes pages without any display or toolkit.
#pragma once

#include <sstream>
#include <string>

#include "core/platform.h"
#include "display/surface.h"

namespace oreval::batch {

class SvgSurface : public Surface {
 public:
  void SetPageMapping(double pageWidth, double pageHeight, bool isotropic) override;
  void SetPen(const TPen& pen) override { Pen_ = pen; }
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

  std::string Document() const;

 private:
  std::ostringstream Body_;
  TPen Pen_;
  double Width_ = 1920, Height_ = 1440;
  int ClipCount_ = 0;
  int OpenClipGroups_ = 0;
  std::string StrokeAttributes() const;
};

// Draws the page and writes it as an SVG file (atomically); false when the file cannot be written.
bool WriteSvgPage(const PagePainter& page, const std::string& path);

}  // namespace oreval::batch
