// The page recording: every drawing call survives the round trip exactly, and malformed text is refused.
#include "display/page_recording.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/recording_surface.h"

namespace oreval {
namespace {

using testing::RecordingSurface;

void DrawEveryCall(Surface& s) {
  s.SetPageMapping(1920, 1440, true);
  s.SetPen({{10, 20, 30}, 0.1 + 0.2, TPenStyle::Dot});
  s.Line(1.0 / 3, -2.5e-7, 1e300, 4);
  const TPoint points[] = {{0, 0}, {M_PI, M_E}, {-1, 1}};
  s.Polyline(points);
  s.Polyline({});
  s.Rectangle(5, 6, 7, 8);
  s.FillRectangle(1, 2, 3, 4, {255, 0, 128});
  s.Ellipse(9, 10, 11, 12);
  s.Save();
  s.SetClip(0, 0, 100, 50);
  // Texts with blanks, a line break, digits after the count and non-ASCII bytes.
  s.Text(12.5, 14, "2θ = 40.0°\n 12 ", {33.3, 700, "DejaVu Sans Mono", true}, THAlign::Right, TVAlign::Bottom,
         {1, 2, 3});
  s.Text(0, 0, "", {}, THAlign::Center, TVAlign::Baseline, {});
  s.ClearClip();
  s.Restore();
}

void ExpectSamePrimitives(const RecordingSurface& a, const RecordingSurface& b) {
  EXPECT_EQ(a.PageWidth, b.PageWidth);
  EXPECT_EQ(a.PageHeight, b.PageHeight);
  EXPECT_EQ(a.Isotropic, b.Isotropic);
  ASSERT_EQ(a.Primitives.size(), b.Primitives.size());
  for (std::size_t i = 0; i < a.Primitives.size(); ++i) {
    const auto &p = a.Primitives[i], &q = b.Primitives[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(p.Kind, q.Kind);
    ASSERT_EQ(p.Points.size(), q.Points.size());
    for (std::size_t k = 0; k < p.Points.size(); ++k) {
      EXPECT_EQ(p.Points[k].X, q.Points[k].X);
      EXPECT_EQ(p.Points[k].Y, q.Points[k].Y);
    }
    EXPECT_EQ(p.Pen, q.Pen);
    EXPECT_EQ(p.Text, q.Text);
    EXPECT_EQ(p.Font.Height, q.Font.Height);
    EXPECT_EQ(p.Font.Weight, q.Font.Weight);
    EXPECT_EQ(p.Font.Family, q.Font.Family);
    EXPECT_EQ(p.Font.Italic, q.Font.Italic);
    EXPECT_EQ(p.HAlign, q.HAlign);
    EXPECT_EQ(p.VAlign, q.VAlign);
    EXPECT_EQ(p.Color, q.Color);
  }
}

TEST(PageRecording, ReplaysEveryCallExactly) {
  RecordingSurface direct, replayed;
  PageRecorder recorder;
  DrawEveryCall(direct);
  DrawEveryCall(recorder);
  ASSERT_TRUE(ReplayPage(recorder.Recording(), replayed));
  ExpectSamePrimitives(direct, replayed);
}

TEST(PageRecording, RefusesMalformedText) {
  const char* cases[] = {
      "Q 1 2\n",                                    // unknown call
      "L 1 2 3\n",                                  // too few numbers
      "L 1 2 3 4 5\n",                              // too many
      "L 1 2 x 4\n",                                // not a number
      "L 1 2 nan 4\n",                              // not finite
      "L 1 2 3 4",                                  // line not ended
      "P 256 0 0 1 0\n",                            // colour out of range
      "P 0 0 0 1 3\n",                              // no such pen style
      "Y 3 0 0 1 1\n",                              // fewer points than counted
      "Y -1\n",                                     // negative count
      "T 0 0 12 400 0 0 0 0 0 0 3 abc 10 short\n",  // text shorter than its count
      "T 0 0 12 400 0 5 0 0 0 0 3 abc 1 x\n",       // no such alignment
  };
  for (const char* text : cases) {
    RecordingSurface surface;
    EXPECT_FALSE(ReplayPage(text, surface)) << text;
  }
  RecordingSurface surface;
  EXPECT_TRUE(ReplayPage("", surface));
}

}  // namespace
}  // namespace oreval
