// The fit page on the recording surface.
#include "display/fit_graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/scan_plot.h"
#include "fit/profile_model.h"
#include "tests/display/plot_scan.h"
#include "tests/support/recording_surface.h"

namespace oreval {
namespace {

using testing::MakeScan;
using testing::RecordingSurface;
using testing::TPrimitive;
using testing::TPrimitiveKind;

// Tests identify curves by pen colour as well as by drawing order. Black is ambiguous: it serves
// later peaks, the total and the difference, depending on the peak count.
constexpr TColor kRed{255, 0, 0};
constexpr TColor kCyan{0, 250, 250};
constexpr TColor kBlue{50, 50, 250};
constexpr TColor kMagenta{250, 100, 250};
constexpr TColor kBlack{0, 0, 0};
constexpr TColor kGrey{100, 100, 100};

// A scan from 10° in exact quarter-degree steps whose intensities are the model of the peaks given, so the
// difference between measurement and model is zero.
class FitGraphicsTest : public ::testing::Test {
 protected:
  // Fills the scan from the model itself. PeaksToParams has to run before the loop, because
  // ProfileModel reads the parameter array and not the peak entries. With 161 entries from 10° the
  // scan ends at 50°, and entry i lies at 10 + i / 4 degrees.
  void Build(int peaks) {
    MakeScan(ws, 161, 10, 0.25f, [](double) { return 0.0; });
    ws.Scan.Path = "/data/quartz.dfa";
    ws.Fit.PeakCount = peaks;
    for (int p = 0; p < peaks; ++p) {
      TPeak& peak = ws.Fit.Peaks[p];
      peak.Position = 22.0f + static_cast<float>(p);
      peak.Intensity = 400.0f + 50.0f * static_cast<float>(p);
      peak.WhmLeft = 0.3f;
      peak.WhmRight = 0.4f;
      peak.ExpoLeft = 1.5f;
      peak.ExpoRight = 2.0f;
    }
    // The last two coefficients are slope and constant, so the background is the angle plus 20: 43
    // counts at 23°.
    ws.Fit.Background = {0, 0, 1, 20};
    PeaksToParams(ws);
    // Six parameters per peak and four for the background. The derivative array is one longer
    // because parameters are numbered from 1, as Params[1] is the first peak's height.
    const int ma = 6 * peaks + 4;
    std::vector<float> dyda(ma + 1);
    for (int i = 0; i < ws.Scan.Count; ++i) {
      float y = 0;
      ProfileModel(ProfileOptionsOf(ws), ws.Scan.Angles[i], ws.Fit.Params.data(), y, dyda.data(), ma);
      ws.Scan.Intensities[i] = y;
    }
    ws.Fit.FitLow = 20;
    ws.Fit.FitHigh = 33;
    // A display range of 1000 counts gives 0.36 units per count, the factor used in the expected
    // heights below. Page positions are three times these units.
    ws.State.DispYMin = 0;
    ws.State.DispYMax = 1000;
  }
  // Draws on a fresh surface, so a test can change the workspace after Build and see just the
  // primitives of the new state.
  RecordingSurface Draw() {
    RecordingSurface s;
    DrawFitGraphics(s, ws);
    return s;
  }
  // Colours are listed in drawing order, which is scan, single peaks, total, background,
  // difference.
  static std::vector<TColor> PolylineColors(const RecordingSurface& s) {
    std::vector<TColor> out;
    for (const auto& p : s.OfKind(TPrimitiveKind::Polyline)) out.push_back(p.Pen.Color);
    return out;
  }
  Workspace ws;
};

TEST_F(FitGraphicsTest, CurveColoursFollowThePeakCount) {
  struct TCase {
    int Peaks;
    std::vector<TColor> Expected;  // scan, peaks, total, background, difference
  };
  // After the red scan the curves take cyan, blue, magenta and then black in turn. The background
  // has a fixed grey and does not use up a place: with one peak, the peak is cyan, the total blue
  // and the difference magenta, although the grey curve comes between the last two.
  const TCase cases[] = {
      {1, {kRed, kCyan, kBlue, kGrey, kMagenta}},
      {2, {kRed, kCyan, kBlue, kMagenta, kGrey, kBlack}},
      {3, {kRed, kCyan, kBlue, kMagenta, kBlack, kGrey, kBlack}},
      {10,
       {kRed, kCyan, kBlue, kMagenta, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kGrey, kBlack}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Peaks);
    Build(c.Peaks);
    EXPECT_EQ(PolylineColors(Draw()), c.Expected);
  }
}

TEST_F(FitGraphicsTest, PageTextsFramesAndGridPen) {
  Build(1);
  const RecordingSurface s = Draw();
  EXPECT_EQ(s.PageWidth, 1920);
  EXPECT_EQ(s.PageHeight, 1440);
  EXPECT_TRUE(s.Isotropic);
  EXPECT_EQ(s.Primitives.front().Kind, TPrimitiveKind::Save);
  EXPECT_EQ(s.Primitives.back().Kind, TPrimitiveKind::Restore);

  const auto texts = s.OfKind(TPrimitiveKind::Text);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, "File: /data/quartz.dfa");
  EXPECT_EQ(texts[0].Points[0].X, 100);
  EXPECT_EQ(texts[0].Points[0].Y, 1370) << "below the page frame, out of the difference curve's way";
  EXPECT_EQ(texts[1].Text, kCreditLine);
  EXPECT_EQ(texts[1].Points[0].X, 120);
  EXPECT_EQ(texts[1].Font.Height, 36);

  const auto rects = s.OfKind(TPrimitiveKind::Rectangle);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[1].Points[0].X, 120);
  EXPECT_EQ(rects[1].Points[1].Y, 1143);

  for (const auto& line : s.OfKind(TPrimitiveKind::Line)) {
    if (line.Points[0].Y == 1260) continue;  // the difference's zero line
    EXPECT_EQ(line.Pen, (TPen{kBlack, 1, TPenStyle::Solid}));
  }
}

// The grid stands at round values (1, 2 or 5 × 10^k) whatever the fitting range's ends: a range from 36.993°
// is labelled 37, 38 …, not 36.993, 37.993 ….
TEST_F(FitGraphicsTest, XGridStandsAtRoundValuesOfTheFitStepRule) {
  struct TCase {
    float Low, High;
    double Step;
    std::vector<std::string> FirstLabels;
    std::size_t Lines;
  };
  const TCase cases[] = {
      {20, 33, 2, {"20", "22", "24"}, 7},
      {25, 25.5f, 0.1, {"25", "25.1", "25.2"}, 6},
      {36.993f, 45.1f, 1, {"37", "38", "39"}, 9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.High - c.Low);
    Build(1);
    ws.Fit.FitLow = c.Low;
    ws.Fit.FitHigh = c.High;
    EXPECT_FLOAT_EQ(FitDisplayValues(ws).XStep, static_cast<float>(c.Step));
    const RecordingSurface s = Draw();
    std::vector<TPrimitive> vertical;
    for (const auto& line : s.OfKind(TPrimitiveKind::Line))
      if (line.Points[0].X == line.Points[1].X) vertical.push_back(line);
    ASSERT_EQ(vertical.size(), c.Lines);
    const double first = std::ceil(c.Low / c.Step - 1e-6) * c.Step;
    const double scale = 3 * (580 / (c.High - c.Low));
    EXPECT_NEAR(vertical[0].Points[0].X, std::trunc(120 + scale * (first - c.Low)), 1);
    EXPECT_NEAR(vertical[1].Points[0].X, std::trunc(120 + scale * (first + c.Step - c.Low)), 1);
    const auto texts = s.Texts();
    for (std::size_t k = 0; k < c.FirstLabels.size(); ++k) EXPECT_EQ(texts[2 + k], c.FirstLabels[k]);
  }
}

TEST(FitGridStep, OneTwoOrFiveTimesAPowerOfTen) {
  EXPECT_FLOAT_EQ(FitGridStep(1000), 200);
  EXPECT_FLOAT_EQ(FitGridStep(3000), 500);
  EXPECT_FLOAT_EQ(FitGridStep(7), 1);
  EXPECT_FLOAT_EQ(FitGridStep(6), 1);
  EXPECT_FLOAT_EQ(FitGridStep(4.5f), 0.5);
  EXPECT_FLOAT_EQ(FitGridStep(0.08f), 0.01f);
}

TEST_F(FitGraphicsTest, RangeIncludesFitLowEntryAndExcludesFitHighEntry) {
  Build(1);  // FitLow 20 is entry 40, FitHigh 33 entry 92
  const RecordingSurface s = Draw();
  for (const auto& curve : s.OfKind(TPrimitiveKind::Polyline)) {
    // Entries 40 to 91 make 52 points. The last lies at 32.75°, which is 12.75° into the range.
    ASSERT_EQ(curve.Points.size(), 52u);
    EXPECT_EQ(curve.Points.front().X, 120);
    EXPECT_EQ(curve.Points.back().X, std::trunc(3 * (40 + 12.75 * (580.0 / 13))));
  }
  const auto scan = s.OfKind(TPrimitiveKind::Polyline).front();
  EXPECT_EQ(scan.Points.front().Y, std::trunc(3 * (380 - ws.Scan.Intensities[40] * 0.36)));
}

TEST_F(FitGraphicsTest, EntryZeroIsNeverDrawn) {
  Build(1);
  // The range now begins before the scan's first angle of 10°, so entry 0 would qualify by its
  // angle and is left out all the same.
  ws.Fit.FitLow = 5;
  const auto scan = Draw().OfKind(TPrimitiveKind::Polyline).front();
  EXPECT_EQ(scan.Points.size(), 91u);  // entries 1 to 91
}

TEST_F(FitGraphicsTest, DifferenceHasItsOwnClipAndZeroLine) {
  Build(2);
  const RecordingSurface s = Draw();
  const auto& all = s.Primitives;
  // The last polyline is the difference; the clip before it reaches down to the page frame's bottom.
  std::size_t diff = all.size();
  // The condition decrements before the body runs, so after the break the index still points at
  // the match. The same search then walks back from the curve to the clip in force for it.
  while (diff-- > 0)
    if (all[diff].Kind == TPrimitiveKind::Polyline) break;
  std::size_t clip = diff;
  while (clip-- > 0)
    if (all[clip].Kind == TPrimitiveKind::Clip) break;
  EXPECT_EQ(all[clip].Points[0].X, 120);
  EXPECT_EQ(all[clip].Points[0].Y, 60);
  EXPECT_EQ(all[clip].Points[1].X, 1860);
  EXPECT_EQ(all[clip].Points[1].Y, 1350);
  // The zero line comes directly after the clip change and therefore already lies under the
  // difference's own clip. 1260 is 3 * 420.
  ASSERT_EQ(all[clip + 1].Kind, TPrimitiveKind::Line);
  EXPECT_EQ(all[clip + 1].Points[0].X, 120);
  EXPECT_EQ(all[clip + 1].Points[1].X, 1860);
  EXPECT_EQ(all[clip + 1].Points[0].Y, 1260);

  // The curves before it are clipped to the data frame.
  const auto clips = s.OfKind(TPrimitiveKind::Clip);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0].Points[0].X, 120);
  EXPECT_EQ(clips[0].Points[1].Y, 1143);

  // Measurement equal to the model: the difference lies on the zero line.
  for (const TPoint& p : all[diff].Points) EXPECT_NEAR(p.Y, 1260, 1);
}

// Spikes above and below the intensity range, a peak taller than the range and a difference far off the zero
// line: every curve is cut at its frame's edges, on any output, clip rectangle or not.
TEST_F(FitGraphicsTest, EveryCurveStaysInsideItsFrame) {
  Build(2);
  // Changed after Build, so the scan keeps the old height and the difference is thrown off its
  // zero line together with the spikes in entries 40 to 49.
  ws.Fit.Params[1] = 5000;  // the first peak's height, far above DispYMax
  for (int i = 40; i < 50; ++i) ws.Scan.Intensities[i] = (i % 2) ? 1e5f : -1e5f;
  const auto curves = Draw().OfKind(TPrimitiveKind::Polyline);
  ASSERT_FALSE(curves.empty());
  bool cut = false;
  for (const TPrimitive& curve : curves) {
    const bool difference = curve.Pen.Color == kBlack;  // two peaks: the difference is black
    const double bottom = difference ? 1350 : 1143;
    for (const TPoint& p : curve.Points) {
      EXPECT_GE(p.X, 120 - 1e-9);
      EXPECT_LE(p.X, 1860 + 1e-9);
      EXPECT_GE(p.Y, 60 - 1e-9);
      EXPECT_LE(p.Y, bottom + 1e-9);
      cut = cut || std::abs(p.Y - 60) < 1e-6 || std::abs(p.Y - bottom) < 1e-6;
    }
  }
  // Without a point on a frame edge the bounds above could hold merely because no curve ever
  // reached them.
  EXPECT_TRUE(cut);
}

TEST_F(FitGraphicsTest, EachPeakCurveIsThatPeakAloneOnTheBackground) {
  Build(2);  // peak 2 at 23°: height 450 on a background of 23 + 20; list entry 12 is 23°
  // The order for two peaks is scan, peak 1, peak 2, total, background, difference, hence indices
  // 2 and 4. Peak 2 reaches 493 counts, at page height 3 * (380 - 177.48) = 607.6. A contribution
  // from peak 1 would move the point further up.
  const auto curves = Draw().OfKind(TPrimitiveKind::Polyline);
  EXPECT_NEAR(curves[2].Points[12].Y, 3 * (380 - (450 + 43) * 0.36), 1);
  EXPECT_NEAR(curves[4].Points[12].Y, 3 * (380 - 43 * 0.36), 1);  // the background alone
}

TEST_F(FitGraphicsTest, DifferenceScalesWithTheIntensityScale) {
  Build(1);
  for (int i = 0; i < ws.Scan.Count; ++i) ws.Scan.Intensities[i] += 100;  // 100 counts above the model
  const auto curves = Draw().OfKind(TPrimitiveKind::Polyline);
  // 100 counts are 36 units, so the curve lies at 3 * 384 = 1152, above the zero line at 1260.
  for (const TPoint& p : curves.back().Points) EXPECT_NEAR(p.Y, 3 * (420 - 100 * 0.36), 1);
}

TEST_F(FitGraphicsTest, ZeroWidthRangesKeepTheScalesFinite) {
  Build(1);
  struct TCase {
    const char* Name;
    float Low, High, YMin, YMax;
  };
  // A zero or reversed width would otherwise give an infinite or negative scale, and a value that
  // is not finite would spread to every position computed from it.
  const TCase cases[] = {{"empty fitting range", 25, 25, 0, 1000},
                         {"reversed fitting range", 30, 25, 0, 1000},
                         {"zero intensity range", 20, 33, 500, 500},
                         {"not finite", NAN, INFINITY, -INFINITY, NAN}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ws.Fit.FitLow = c.Low;
    ws.Fit.FitHigh = c.High;
    ws.State.DispYMin = c.YMin;
    ws.State.DispYMax = c.YMax;
    const TFitDisplayValues v = FitDisplayValues(ws);
    EXPECT_TRUE(std::isfinite(v.XScale) && std::isfinite(v.YScale) && v.XScale > 0 && v.YScale > 0);
    const RecordingSurface s = Draw();
    // The bound on the primitive count shows that the grid loops end even when the range has no
    // usable width.
    EXPECT_LT(s.Primitives.size(), 200u);
    for (const auto& p : s.Primitives)
      for (const TPoint& pt : p.Points) EXPECT_TRUE(std::isfinite(pt.X) && std::isfinite(pt.Y));
  }
}

TEST_F(FitGraphicsTest, EveryEntryOfALongRangeIsDrawn) {
  MakeScan(ws, 16000, 10, 0.005f, [](double a) { return 100 + a; });
  ws.Fit.PeakCount = 0;
  ws.Fit.FitLow = 0;
  ws.Fit.FitHigh = 200;
  const auto curves = Draw().OfKind(TPrimitiveKind::Polyline);
  ASSERT_FALSE(curves.empty());
  // Of 16000 entries, entry 0 is left out and the other 15999 are kept, so a long scan is not
  // thinned for drawing.
  for (const auto& c : curves) EXPECT_EQ(c.Points.size(), 15999u);
}

// Both conditions are needed: the shown flag alone is not enough while no data is loaded.
TEST(FitGraphicsVisible, OnlyWhileShownWithData) {
  Workspace ws;
  ws.State.FitShown = true;
  ws.State.NoData = true;
  EXPECT_FALSE(FitGraphicsVisible(ws));
  ws.State.NoData = false;
  EXPECT_TRUE(FitGraphicsVisible(ws));
  ws.State.FitShown = false;
  EXPECT_FALSE(FitGraphicsVisible(ws));
}

}  // namespace
}  // namespace oreval
