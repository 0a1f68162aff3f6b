// Results page on the recording surface: texts, formats, alignment and the grid at their coordinates.
#include "display/results_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bench/synthetic_scans.h"
#include "fit/fit_driver.h"
#include "tests/support/recording_surface.h"

namespace oreval {
namespace {

using testing::RecordingSurface;
using testing::TPrimitive;
using testing::TPrimitiveKind;
using testing::TTextBox;

// Texts as narrow as a condensed face: everything fits the layout's own cells, so the page keeps its
// coordinates exactly.
struct TNarrowSurface : RecordingSurface {
  double TextWidth(const std::string& text, const TFont& font) override {
    return 0.3 * font.Height * static_cast<double>(text.size());
  }
};

// Texts wider than any real face by a factor, as when a column's values grow.
struct TWideSurface : RecordingSurface {
  double Factor = 1;
  double TextWidth(const std::string& text, const TFont& font) override {
    return Factor * RecordingSurface::TextWidth(text, font);
  }
};

const TPrimitive* TextAt(const RecordingSurface& s, double x, double y) {
  for (const TPrimitive& p : s.Primitives)
    if (p.Kind == TPrimitiveKind::Text && p.Points[0].X == x && p.Points[0].Y == y) return &p;
  return nullptr;
}

std::tm Noon() {
  std::tm t{};
  t.tm_mday = 5;
  t.tm_mon = 2;
  t.tm_year = 124;
  t.tm_hour = 12;
  t.tm_min = 7;
  t.tm_sec = 9;
  return t;
}

TEST(ResultsPage, HeaderTableAndFooter) {
  Workspace ws;
  ws.Scan.Path = "/data/quartz.raw";
  ws.Fit.PeakCount = 2;
  ws.Fit.Peaks[0].Position = 26.6391f;
  ws.Fit.Peaks[0].Intensity = 12345.6f;
  ws.Fit.Peaks[1].WhmRight = 0.1234f;
  ws.Fit.Peaks[1].BetaRight = 2.5f;
  ws.Fit.Background = {0.001f, -0.02f, 1.5f, 100.25f};
  ws.Fit.Results.Reliability = 98.766f;
  ws.Fit.Results.ResidualError = -0.0123f;
  TNarrowSurface s;
  DrawResultsPage(s, ws, Noon());

  EXPECT_EQ(s.PageWidth, 2100);
  EXPECT_EQ(s.PageHeight, 2970);
  EXPECT_TRUE(s.Isotropic);
  const TPrimitive* title = TextAt(s, 150, 100);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->Text.rfind(std::string("Oreval! ") + kVersion, 0), 0u);
  EXPECT_EQ(title->Font.Height, 60);
  EXPECT_EQ(title->Font.Weight, 400);
  ASSERT_TRUE(TextAt(s, 150, 180));
  EXPECT_EQ(TextAt(s, 150, 180)->Text, "05.03.2024 12:07:09  ");
  ASSERT_TRUE(TextAt(s, 150, 260));
  EXPECT_EQ(TextAt(s, 150, 260)->Text, "File: /data/quartz.raw");

  struct TCell {
    double X, Y;
    const char* Text;
  };
  for (const TCell& c :
       {TCell{360, 340, "Position"}, TCell{360, 940, "beta.r."}, TCell{360, 820, "WHM.righ"}, TCell{500, 340, "26.639"},
        TCell{500, 400, " 12346"}, TCell{650, 820, "0.123"}, TCell{650, 940, "2.500"}, TCell{650, 400, "     0"}}) {
    const TPrimitive* p = TextAt(s, c.X, c.Y);
    ASSERT_TRUE(p) << c.Text;
    EXPECT_EQ(p->Text, c.Text);
    EXPECT_EQ(p->HAlign, THAlign::Right) << c.Text;
    EXPECT_EQ(p->VAlign, TVAlign::Top) << c.Text;
    EXPECT_EQ(p->Font.Height, 40) << c.Text;
  }
  EXPECT_FALSE(TextAt(s, 800, 340));  // no third peak

  ASSERT_TRUE(TextAt(s, 150, 1040));
  EXPECT_EQ(TextAt(s, 150, 1040)->Text, "Background:  y =  0.001x^3 + -0.020x^2 + 1.500x + 100.250 ");
  ASSERT_TRUE(TextAt(s, 150, 1100));
  EXPECT_EQ(TextAt(s, 150, 1100)->Text, "Reliability 98.77 % Residual error -0.01230000 %");
  ASSERT_TRUE(TextAt(s, 150, 1160));
  EXPECT_EQ(TextAt(s, 150, 1160)->Text,
            "No Alpha2-correction; positions and breadths refer to the alpha1- and alpha2-component!");

  // A fit that stopped at the iteration limit says so beside its figures.
  ws.Fit.Results.Ending = {true, TStopReason::IterationLimit, TWeighting::Poisson};
  TNarrowSurface limited;
  DrawResultsPage(limited, ws, Noon());
  ASSERT_TRUE(TextAt(limited, 150, 1100));
  EXPECT_EQ(TextAt(limited, 150, 1100)->Text,
            "Reliability 98.77 % Residual error -0.01230000 %   (not converged: iteration limit)");

  // A fit restored from an older fit file, which keeps no figures: a dash, not 0.00 %.
  ws.Fit.Results = {};
  TNarrowSurface restored;
  DrawResultsPage(restored, ws, Noon());
  ASSERT_TRUE(TextAt(restored, 150, 1100));
  EXPECT_EQ(TextAt(restored, 150, 1100)->Text, kNoFitFiguresText);
}

TEST(ResultsPage, GridHasTenColumnsWithoutPeaks) {
  Workspace ws;
  ws.Fit.PeakCount = 0;
  ws.Fit.SeparateAlpha2 = true;
  TNarrowSurface s;
  DrawResultsPage(s, ws, Noon());
  const auto lines = s.OfKind(TPrimitiveKind::Line);
  ASSERT_EQ(lines.size(), 12u + 3u + 10u);
  for (int q = 0; q < 12; ++q) {
    EXPECT_EQ(lines[q].Points[0].X, 150);
    EXPECT_EQ(lines[q].Points[1].X, 1870);
    EXPECT_EQ(lines[q].Points[0].Y, 330 + 60 * q);
  }
  std::vector<double> xs;
  for (std::size_t i = 12; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].Points[0].Y, 330);
    EXPECT_EQ(lines[i].Points[1].Y, 990);
    xs.push_back(lines[i].Points[0].X);
  }
  std::sort(xs.begin(), xs.end());
  // The tenth column line falls on the right border.
  EXPECT_EQ(xs, (std::vector<double>{150, 380, 520, 670, 820, 970, 1120, 1270, 1420, 1570, 1720, 1870, 1870}));
  // Only labels, header and footer texts: 3 + 11 + 3.
  EXPECT_EQ(s.OfKind(TPrimitiveKind::Text).size(), 17u);
  EXPECT_EQ(TextAt(s, 150, 1160)->Text, "Alpha2-correction; positions and breadths refer to the alpha1-component!");
}

TEST(ResultsPage, SigmaCellsStayShort) {
  EXPECT_EQ(SigmaCellText(0.0123), "\u00b10.012");
  EXPECT_EQ(SigmaCellText(1234.5), "\u00b11234");
  EXPECT_EQ(SigmaCellText(1.234e-7), "\u00b11.2e-07");
  EXPECT_EQ(SigmaCellText(NAN), "");
}

TEST(ResultsPage, UncertaintiesOfTheLastFitBelowTheTable) {
  Workspace ws;
  synthetic::Load(ws, synthetic::FiveOverlapping(), 7);
  ws.Fit.Peaks[1].RefinePosition = false;
  TFitReporter quiet;
  ASSERT_EQ(FitHeadless(ws, quiet), TFitStatus::Completed);
  RecordingSurface s;
  DrawResultsPage(s, ws, Noon());
  const TPrimitive* heading = TextAt(s, 150, 1240);
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->Text, "Standard uncertainties (\u00b1\u03c3); empty where the fit held the value:");
  // Rows of the σ table, left to right: the label, then one text per refined value, in peak order.
  const auto row = [&](double y) {
    std::vector<TPrimitive> found;
    for (const TPrimitive& t : s.OfKind(TPrimitiveKind::Text))
      if (t.Points[0].Y == y) found.push_back(t);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.Points[0].X < b.Points[0].X; });
    std::vector<std::string> texts;
    for (const TPrimitive& t : found) texts.push_back(t.Text);
    return texts;
  };
  const auto sigma = [&](int peak, double TPeakUncertainty::*field) {
    return SigmaCellText(PeakUncertaintyOf(ws, peak).*field);
  };
  // The second peak's position was held: no text in its column.
  EXPECT_EQ(row(1320), (std::vector<std::string>{
                           "Position", sigma(0, &TPeakUncertainty::Position), sigma(2, &TPeakUncertainty::Position),
                           sigma(3, &TPeakUncertainty::Position), sigma(4, &TPeakUncertainty::Position)}));
  EXPECT_EQ(row(1380).size(), 6u) << "every height was refined";
  for (const TPrimitive& t : s.OfKind(TPrimitiveKind::Text)) {
    if (t.Points[0].Y >= 1320) {
      EXPECT_EQ(t.Font.Height, 40) << t.Text << ": five peaks' σ keep the table's font";
    }
  }
  ASSERT_EQ(row(1800).size(), 6u);
  EXPECT_EQ(row(1800).back(), sigma(4, &TPeakUncertainty::WhmRight)) << "last row: right half widths";

  // Edited values: the page is the plain one again.
  ws.Fit.Peaks[0].Intensity += 1;
  PeaksToParams(ws);
  RecordingSurface edited;
  DrawResultsPage(edited, ws, Noon());
  EXPECT_EQ(TextAt(edited, 150, 1240), nullptr);
}

// Ten peaks of wide values, on surfaces whose texts are ever wider: the columns widen, and where the page's
// width runs out the table's font shrinks; no two texts ever overlap, every cell stays between its lines and
// every text inside the page.
TEST(ResultsPage, WideTextsNeverOverlapOrLeaveTheirCells) {
  Workspace ws;
  ws.Scan.Path = "/a/very/long/folder/name/that/goes/on/and/on/and/on/for/a/while/before/the/file/quartz_sample.raw";
  ws.Fit.PeakCount = kMaxPeaks;
  for (int j = 0; j < kMaxPeaks; ++j) {
    TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    p.Position = 123.4567f + static_cast<float>(j);
    p.Intensity = 9876543.f;
    p.Area = 1.234e9f;
    p.Fwhm = p.IntBreadth = p.ExpoLeft = p.ExpoRight = 1234.5678f;
    p.WhmLeft = p.WhmRight = p.BetaLeft = p.BetaRight = -0.0012f;
  }
  ws.Fit.Background = {-12345.678f, 23456.789f, -34567.891f, 45678.912f};
  for (const double factor : {1.0, 1.5, 2.5}) {
    TWideSurface s;
    s.Factor = factor;
    DrawResultsPage(s, ws, Noon());
    const std::vector<TTextBox> boxes = s.TextBoxes();
    ASSERT_EQ(boxes.size(), 3u + 11u + 11u * kMaxPeaks + 3u);
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      EXPECT_GE(boxes[a].Left, 0) << boxes[a].Text;
      EXPECT_LE(boxes[a].Right, 2100) << boxes[a].Text;
      for (std::size_t b = a + 1; b < boxes.size(); ++b)
        EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << boxes[a].Text << " / " << boxes[b].Text << " at " << factor;
    }
    // The vertical lines, left to right, bound the label column and the ten peak columns.
    std::vector<double> xs;
    for (const TPrimitive& l : s.OfKind(TPrimitiveKind::Line))
      if (l.Points[0].X == l.Points[1].X) xs.push_back(l.Points[0].X);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ASSERT_EQ(xs.size(), 12u);
    EXPECT_LE(xs.back(), 2100);
    for (std::size_t r = 0; r < 11; ++r) {
      const TTextBox& label = boxes[3 + r * (1 + kMaxPeaks)];
      EXPECT_GT(label.Left, xs[0]);
      EXPECT_LT(label.Right, xs[1]);
      for (int j = 0; j < kMaxPeaks; ++j) {
        const TTextBox& cell = boxes[3 + r * (1 + kMaxPeaks) + 1 + static_cast<std::size_t>(j)];
        EXPECT_GT(cell.Left, xs[static_cast<std::size_t>(j) + 1]) << cell.Text;
        EXPECT_LT(cell.Right, xs[static_cast<std::size_t>(j) + 2]) << cell.Text;
      }
    }
  }
}

}  // namespace
}  // namespace oreval
