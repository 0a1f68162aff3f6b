// A drawing surface for tests that keeps every primitive in page units.
#pragma once

#include <string>
#include <vector>

#include "display/surface.h"

namespace oreval::testing {

enum class TPrimitiveKind { Line, Polyline, Rectangle, FillRectangle, Ellipse, Text, Clip, ClearClip, Save, Restore };

struct TPrimitive {
  TPrimitiveKind Kind;
  std::vector<TPoint> Points;  // line ends, polyline points, rectangle/ellipse/clip corners, text anchor
  TPen Pen;                    // the pen in force
  std::string Text;
  TFont Font;
  THAlign HAlign = THAlign::Left;
  TVAlign VAlign = TVAlign::Top;
  TColor Color;
};

// Where a drawn text lies, by the surface's own text widths; a line's height is the font height.
struct TTextBox {
  std::string Text;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Overlaps(const TTextBox& o) const {
    return Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom;
  }
};

class RecordingSurface : public Surface {
 public:
  double PageWidth = 0, PageHeight = 0;
  bool Isotropic = false;
  std::vector<TPrimitive> Primitives;

  void SetPageMapping(double w, double h, bool isotropic) override {
    PageWidth = w;
    PageHeight = h;
    Isotropic = isotropic;
  }
  void SetPen(const TPen& pen) override { Pen_ = pen; }
  void Line(double x0, double y0, double x1, double y1) override { Add(TPrimitiveKind::Line, {{x0, y0}, {x1, y1}}); }
  void Polyline(std::span<const TPoint> points) override {
    Add(TPrimitiveKind::Polyline, std::vector<TPoint>(points.begin(), points.end()));
  }
  void Rectangle(double x0, double y0, double x1, double y1) override {
    Add(TPrimitiveKind::Rectangle, {{x0, y0}, {x1, y1}});
  }
  void FillRectangle(double x0, double y0, double x1, double y1, TColor color) override {
    Add(TPrimitiveKind::FillRectangle, {{x0, y0}, {x1, y1}}).Color = color;
  }
  void Ellipse(double x0, double y0, double x1, double y1) override {
    Add(TPrimitiveKind::Ellipse, {{x0, y0}, {x1, y1}});
  }
  void Text(double x, double y, const std::string& text, const TFont& font, THAlign h, TVAlign v,
            TColor color) override {
    TPrimitive& p = Add(TPrimitiveKind::Text, {{x, y}});
    p.Text = text;
    p.Font = font;
    p.HAlign = h;
    p.VAlign = v;
    p.Color = color;
  }
  void SetClip(double x0, double y0, double x1, double y1) override { Add(TPrimitiveKind::Clip, {{x0, y0}, {x1, y1}}); }
  void ClearClip() override { Add(TPrimitiveKind::ClearClip, {}); }
  void Save() override { Add(TPrimitiveKind::Save, {}); }
  void Restore() override { Add(TPrimitiveKind::Restore, {}); }

  // All primitives of one kind, in drawing order.
  std::vector<TPrimitive> OfKind(TPrimitiveKind kind) const;
  // The texts drawn, in order.
  std::vector<std::string> Texts() const;
  // The boxes of the texts drawn, in order, measured with this surface's TextWidth.
  std::vector<TTextBox> TextBoxes();

 private:
  TPen Pen_;
  TPrimitive& Add(TPrimitiveKind kind, std::vector<TPoint> points) {
    Primitives.push_back({kind, std::move(points), Pen_, {}, {}, THAlign::Left, TVAlign::Top, {}});
    return Primitives.back();
  }
};

}  // namespace oreval::testing
