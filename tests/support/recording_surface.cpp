// Queries over the recorded primitives.
#include "tests/support/recording_surface.h"

namespace oreval::testing {

// Filters the recorded primitives in drawing order and returns copies, so a result stays valid
// while more is drawn. Text boxes are derived from each text's anchor, alignment and measured
// width.
std::vector<TPrimitive> RecordingSurface::OfKind(TPrimitiveKind kind) const {
  std::vector<TPrimitive> out;
  for (const auto& p : Primitives)
    if (p.Kind == kind) out.push_back(p);
  return out;
}

std::vector<std::string> RecordingSurface::Texts() const {
  std::vector<std::string> out;
  for (const auto& p : Primitives)
    if (p.Kind == TPrimitiveKind::Text) out.push_back(p.Text);
  return out;
}

std::vector<TTextBox> RecordingSurface::TextBoxes() {
  std::vector<TTextBox> out;
  for (const auto& p : Primitives) {
    if (p.Kind != TPrimitiveKind::Text) continue;
    const double w = TextWidth(p.Text, p.Font), h = p.Font.Height;
    const double x = p.Points[0].X, y = p.Points[0].Y;
    const double left = p.HAlign == THAlign::Left ? x : p.HAlign == THAlign::Right ? x - w : x - w / 2;
    // An alignment other than Top or Bottom puts four fifths of the height above the anchor:
    // height 10 at y 100 spans 92 to 102.
    const double top = p.VAlign == TVAlign::Top ? y : p.VAlign == TVAlign::Bottom ? y - h : y - 0.8 * h;
    out.push_back({p.Text, left, top, left + w, top + h});
  }
  return out;
}

}  // namespace oreval::testing
