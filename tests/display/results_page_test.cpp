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
  ws.Fit.Reliability = 98.766f;
  ws.Fit.ResidualError = -0.0123f;
  RecordingSurface s;
  DrawResultsPage(s, ws, Noon());

  EXPECT_EQ(s.PageWidth, 2100);
  EXPECT_EQ(s.PageHeight, 2970);
  EXPECT_TRUE(s.Isotropic);
  const TPrimitive* title = TextAt(s, 150, 100);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->Text.rfind("Oreval! R.1.2", 0), 0u);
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
}

TEST(ResultsPage, GridHasTenColumnsWithoutPeaks) {
  Workspace ws;
  ws.Fit.PeakCount = 0;
  ws.Fit.SeparateAlpha2 = 1;
  RecordingSurface s;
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

TEST(ResultsPage, UncertaintiesOfTheLastFitBelowTheTable) {
  Workspace ws;
  synthetic::Load(ws, synthetic::FiveOverlapping(), 7);
  ws.Fit.Peaks[1].RefinePosition = 0;
  TFitReporter quiet;
  ASSERT_EQ(FitHeadless(ws, quiet), TFitHeadlessStatus::Completed);
  RecordingSurface s;
  DrawResultsPage(s, ws, Noon());
  const TPrimitive* heading = TextAt(s, 150, 1240);
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->Text, "Standard uncertainties (\u00b1\u03c3); empty where the fit held the value:");
  ASSERT_TRUE(TextAt(s, 360, 1320));
  EXPECT_EQ(TextAt(s, 360, 1320)->Text, "Position");
  ASSERT_TRUE(TextAt(s, 500, 1320));
  EXPECT_EQ(TextAt(s, 500, 1320)->Text, "\u00b1" + UncertaintyText(PeakUncertaintyOf(ws, 0).Position));
  EXPECT_EQ(TextAt(s, 650, 1320), nullptr) << "the second peak's position was held";
  ASSERT_TRUE(TextAt(s, 650, 1380));   // its height was refined
  ASSERT_TRUE(TextAt(s, 1100, 1800));  // the fifth peak's right half width, last row
  EXPECT_EQ(TextAt(s, 1100, 1800)->Text, "\u00b1" + UncertaintyText(PeakUncertaintyOf(ws, 4).WhmRight));

  // Edited values: the page is the plain one again.
  ws.Fit.Peaks[0].Intensity += 1;
  PeaksToParams(ws);
  RecordingSurface edited;
  DrawResultsPage(edited, ws, Noon());
  EXPECT_EQ(TextAt(edited, 150, 1240), nullptr);
}

}  // namespace
}  // namespace oreval
