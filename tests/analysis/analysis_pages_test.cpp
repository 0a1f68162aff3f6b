// The two analysis pages on the recording surface: coordinates, pens, fonts and texts of the page layout.
#include "analysis/analysis_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/recording_surface.h"

namespace oreval {
namespace {

using testing::RecordingSurface;
using testing::TPrimitive;
using testing::TPrimitiveKind;

// Draws the two analysis pages from hand-built results onto a surface that records primitives
// instead of painting them, then compares the recording with fixed page coordinates. The builders
// make a coefficient series, derive a size distribution from it and wrap both in a result; small
// filters then pick primitives by kind, pen, text or height. The page measures 1920 by 1440 units
// with y growing downwards. A recorded curve carries no name, so colour and pen width tell which
// one it is.
constexpr TColor kBlue{0, 0, 255};
constexpr TColor kRed{255, 0, 0};
constexpr TColor kDarkGrey{50, 50, 55};

// Coefficients of a size of 25 harmonics, conditioned, with their distribution.
std::vector<double> Coefficients(int n) {
  // Index 0 is left at 0 and the series starts at a[1] = exp(0) = 1, falling to 1/e at k = 26.
  // ConditionCoefficients then works on the vector in place, so it needs its n / 2 + 1 elements
  // beforehand.
  std::vector<double> a(static_cast<std::size_t>(n / 2) + 1, 0.0);
  for (int k = 1; k <= n / 2; ++k) a[static_cast<std::size_t>(k)] = std::exp(-(k - 1) / 25.0);
  ConditionCoefficients(a, n);
  return a;
}

TSingleLineResult SingleLine(int n) {
  TSingleLineResult r;
  r.Ok = true;
  r.N = n;
  r.M = 5.0098;
  auto peak = [n](double width) {
    std::vector<double> v(static_cast<std::size_t>(n) + 1, 0.0);
    for (int j = 1; j <= n; ++j) v[static_cast<std::size_t>(j)] = 1 / (1 + std::pow((j - n / 2) / width, 2));
    return v;
  };
  r.Sample = peak(8);
  r.StandardProfile = peak(3);
  r.Corrected = peak(6);
  r.Coefficients = Coefficients(n);
  r.Distribution = SizeDistribution(r.Coefficients, n, r.M, MakeDerivativeFilter(2, 2));
  r.Texts = {"variance", "breadth",    "left", "right",    "distr",
             "slope",    "slope rule", "stem", "standard", "deconvolution"};
  r.Notes = {"Peak 1: exponent below 1"};
  return r;
}

// The pen style is not compared: a dashed and a solid pen of the same colour and width both match.
std::vector<TPrimitive> WithPen(const RecordingSurface& s, TPrimitiveKind kind, TColor color, double width) {
  std::vector<TPrimitive> out;
  for (const auto& p : s.OfKind(kind))
    if (p.Pen.Color == color && p.Pen.Width == width) out.push_back(p);
  return out;
}

// The match is exact in case, which keeps the legend's "Standard" apart from the result text
// "standard". The pointer leads into s.Primitives and holds while the surface lives and records
// nothing more; no match gives null.
const TPrimitive* TextAt(const RecordingSurface& s, const std::string& text) {
  for (const auto& p : s.Primitives)
    if (p.Kind == TPrimitiveKind::Text && p.Text == text) return &p;
  return nullptr;
}

// The labels under panel 2 and panel 3, in drawing order: their x positions.
std::vector<double> LabelXs(const RecordingSurface& s, double y) {
  std::vector<double> xs;
  for (const auto& p : s.OfKind(TPrimitiveKind::Text))
    if (p.Points[0].Y == y && p.Font.Height == 27) xs.push_back(p.Points[0].X);
  return xs;
}

struct TPageCase {
  int N;
  double CoefficientEnd, DistributionEnd;
};

// The column-length labels under a panel: round values (a multiple of one step of 1, 2 or 5 × 10^k) inside the
// panel, increasing, none overprinting the next.
void ExpectReadableLengthLabels(RecordingSurface& s, double left, double right) {
  std::vector<testing::TTextBox> labels;
  std::vector<double> values;
  const std::vector<testing::TTextBox> boxes = s.TextBoxes();
  const std::vector<TPrimitive> texts = s.OfKind(TPrimitiveKind::Text);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const testing::TTextBox& box = boxes[k];
    const TPrimitive* p = &texts[k];
    if (p->Points[0].Y != 930 || p->Points[0].X < left || p->Points[0].X > right) continue;
    labels.push_back(box);
    values.push_back(std::atof(box.Text.c_str()));
  }
  ASSERT_GE(labels.size(), 3u) << left;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_GE(labels[i].Left, left) << labels[i].Text;
    EXPECT_LE(labels[i].Right, right) << labels[i].Text;
    EXPECT_NEAR(std::fmod(values[i], values[0]), 0, 1e-9) << labels[i].Text;
    if (i > 0) {
      EXPECT_LT(labels[i - 1].Right + 10, labels[i].Left) << labels[i - 1].Text << " / " << labels[i].Text;
    }
  }
  const double mantissa = values[0] / std::pow(10, std::floor(std::log10(values[0])));
  EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << values[0];
}

TEST(SingleLinePage, CurvesAndLabelsStandWhereTheLayoutPutsThem) {
  const TPageCase cases[] = {{512, 615, 1813}, {256, 601, 1766}, {2048, 626, 1848}};
  for (const TPageCase& c : cases) {
    SCOPED_TRACE(c.N);
    RecordingSurface s;
    DrawSingleLinePage(s, SingleLine(c.N));
    EXPECT_EQ(s.PageWidth, 1920);
    EXPECT_EQ(s.PageHeight, 1440);
    EXPECT_TRUE(s.Isotropic);
    EXPECT_EQ(s.OfKind(TPrimitiveKind::Rectangle).size(), 4u) << "the frames on every output";

    const auto blue = WithPen(s, TPrimitiveKind::Polyline, kBlue, 1);
    ASSERT_EQ(blue.size(), 2u) << "the deconvolved profile and the coefficients";
    EXPECT_EQ(blue[0].Points.front().X, 30);
    EXPECT_EQ(blue[0].Points.front().Y, 480);
    EXPECT_EQ(blue[0].Points.size(), static_cast<std::size_t>(c.N));
    EXPECT_EQ(blue[1].Points.back().X, c.CoefficientEnd);
    EXPECT_EQ(blue[1].Points.front().Y, 510) << "a coefficient of 1 lies at the top of panel 2";
    const auto red = WithPen(s, TPrimitiveKind::Polyline, kRed, 4);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0].Points.back().X, c.DistributionEnd);
    EXPECT_EQ(std::min_element(red[0].Points.begin(), red[0].Points.end(),
                               [](const TPoint& a, const TPoint& b) { return a.Y < b.Y; })
                  ->Y,
              90)
        << "the distribution's maximum";
    EXPECT_EQ(WithPen(s, TPrimitiveKind::Polyline, kBlue, 4).size(), 1u) << "the cumulative distribution";
    EXPECT_EQ(WithPen(s, TPrimitiveKind::Polyline, TColor{155, 155, 0}, 1)[0].Pen.Style, TPenStyle::Dash);
    EXPECT_EQ(WithPen(s, TPrimitiveKind::Polyline, TColor{0, 155, 255}, 1)[0].Points.size(), 399u);

    ExpectReadableLengthLabels(s, 30, 630);
    ExpectReadableLengthLabels(s, 660, 1890);
    EXPECT_EQ(LabelXs(s, 30), (std::vector<double>{810, 960, 1110, 1260, 1410, 1560, 1710, 1860}));
  }
}

TEST(SingleLinePage, TextsFontsAndColours) {
  RecordingSurface s;
  DrawSingleLinePage(s, SingleLine(512));
  ASSERT_EQ(s.OfKind(TPrimitiveKind::Rectangle).size(), 4u);
  EXPECT_EQ(s.OfKind(TPrimitiveKind::Rectangle)[0].Points[1].X, 1917);
  EXPECT_EQ(s.OfKind(TPrimitiveKind::Rectangle)[3].Points[0].X, 660);
  const struct {
    const char* Text;
    double X, Y, Height;
    TColor Color;
  } expected[] = {
      {"Sample", 60, 90, 33, kDarkGrey},
      {"Standard", 60, 135, 33, kRed},
      {"Deconvolution", 60, 180, 33, kBlue},
      {"variance", 30, 1020, 33, kBlue},
      {"breadth", 30, 1065, 33, kBlue},
      {"left", 30, 1110, 33, kBlue},
      {"right", 30, 1155, 33, kBlue},
      {"distr", 30, 1200, 33, kBlue},
      {"slope", 30, 1245, 33, kBlue},
      {"stem", 1200, 1245, 33, kBlue},
      {"standard", 30, 1290, 33, kBlue},
      {"slope rule", 1200, 1200, 33, kBlue},
      {"deconvolution", 1200, 1290, 33, kBlue},
      {"Plot of An versus domain size", 330, 960, 27, kBlue},
      {"relative and cummulative size distribution", 1290, 960, 27, kBlue},
      {"Peak 1: exponent below 1", 30, 1356, 22, kRed},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.Text);
    const TPrimitive* p = TextAt(s, e.Text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Points[0].X, e.X);
    EXPECT_EQ(p->Points[0].Y, e.Y);
    EXPECT_EQ(p->Font.Height, e.Height);
    EXPECT_EQ(p->Font.Weight, 400);
    EXPECT_EQ(p->Color, e.Color);
    EXPECT_EQ(p->HAlign, e.Height == 27 ? THAlign::Center : THAlign::Left);
  }
  const auto tangent = WithPen(s, TPrimitiveKind::Polyline, TColor{0, 0, 0}, 0);
  ASSERT_EQ(tangent.size(), 1u) << "the tangent";
  EXPECT_EQ(tangent[0].Points.back().Y, 930);
}

TEST(AnalysisPages, AResultThatIsNotOkShowsItsError) {
  TSingleLineResult single;
  single.Error = "No standard line\nfor 28.4";
  RecordingSurface s;
  DrawSingleLinePage(s, single);
  EXPECT_EQ(s.Texts(), (std::vector<std::string>{"No standard line", "for 28.4"}));
  EXPECT_TRUE(s.OfKind(TPrimitiveKind::Polyline).empty());
  EXPECT_EQ(s.OfKind(TPrimitiveKind::Rectangle).size(), 4u);

  TMultipleLineResult multiple;
  multiple.Error = "Cannot read the step file 'q.a3'";
  RecordingSurface m;
  DrawMultipleLinePage(m, multiple);
  EXPECT_EQ(m.Texts(), (std::vector<std::string>{"Cannot read the step file 'q.a3'"}));
  EXPECT_EQ(m.OfKind(TPrimitiveKind::Text)[0].Points[0].Y, 1050);
}

TEST(MultipleLinePage, WarrenAverbachLinesTextsAndNoCumulativeCurve) {
  TMultipleLineResult r;
  r.Ok = true;
  r.Orders = {1, 2};
  r.H2Max = 4;
  r.M = 5;
  r.N = 512;
  r.LineCount = 256;
  r.SizeCoefficients = Coefficients(512);
  r.Distribution = SizeDistribution(r.SizeCoefficients, 512, 5, MakeDerivativeFilter(2, 2));
  r.Lines = {{{{1, -0.25}, {4, -1.0}}, 0, -0.25}};
  r.Texts = {"distr", "slope", "strain", "Orders used:  1.  2.  ", "stem"};
  r.Notes = {"note one", "note two"};
  RecordingSurface s;
  DrawMultipleLinePage(s, r);

  const auto circles = s.OfKind(TPrimitiveKind::Ellipse);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].Points[0].X, 30 + 150 - 3);
  EXPECT_EQ(circles[0].Points[0].Y, 60 + 84 - 3);
  EXPECT_EQ(circles[1].Points[1].X, 630 + 3);
  EXPECT_EQ(circles[1].Points[1].Y, 60 + 336 + 3);
  EXPECT_EQ(circles[0].Pen, (TPen{kRed, 1, TPenStyle::Solid}));
  const auto fitted = WithPen(s, TPrimitiveKind::Polyline, TColor{200, 200, 200}, 1);
  ASSERT_EQ(fitted.size(), 1u);
  EXPECT_NEAR(fitted[0].Points[0].X, 30, 2);
  EXPECT_EQ(fitted[0].Points[0].Y, 60) << "ln(1e-10 + 1) lies a hair above 0: cut at the panel's top";
  EXPECT_EQ(fitted[0].Points[1].X, 630);
  EXPECT_EQ(fitted[0].Points[1].Y, 396);

  EXPECT_TRUE(WithPen(s, TPrimitiveKind::Polyline, kBlue, 4).empty());
  EXPECT_EQ(WithPen(s, TPrimitiveKind::Polyline, kBlue, 1)[0].Points.back().X, 615);
  const struct {
    const char* Text;
    double X, Y;
  } expected[] = {
      {"distr", 30, 1050},  {"slope", 30, 1095},    {"strain", 30, 1140},  {"Orders used:  1.  2.  ", 30, 1185},
      {"stem", 1200, 1245}, {"note one", 30, 1356}, {"note two", 30, 1383}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.Text);
    const TPrimitive* p = TextAt(s, e.Text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Points[0].X, e.X);
    EXPECT_EQ(p->Points[0].Y, e.Y);
  }
  for (const auto& p : s.OfKind(TPrimitiveKind::Text)) EXPECT_EQ(p.Color, kDarkGrey) << p.Text;
}

// Every curve and marker inside its panel and no two texts overprinting, for the coefficient lengths of a
// short and a long transform and for curves that run far out (a distribution above 1, ln A far below the
// panel): what the window, the printed page and the drawing files show alike.
TEST(AnalysisPages, CurvesStayInTheirPanelsAndNoTextsOverlap) {
  const struct {
    double Left, Top, Right, Bottom;
  } panels[] = {{30, 60, 630, 480}, {30, 510, 630, 930}, {660, 60, 1890, 930}};
  auto expectInside = [&](RecordingSurface& s) {
    for (const TPrimitiveKind kind : {TPrimitiveKind::Polyline, TPrimitiveKind::Ellipse}) {
      for (const TPrimitive& p : s.OfKind(kind)) {
        bool inOne = false;
        for (const auto& r : panels) {
          bool all = true;
          for (const TPoint& q : p.Points)
            all = all && q.X >= r.Left - 3 && q.X <= r.Right + 3 && q.Y >= r.Top - 3 && q.Y <= r.Bottom + 3;
          inOne = inOne || all;
        }
        EXPECT_TRUE(inOne) << "a curve leaves its panel at (" << p.Points.front().X << ", " << p.Points.front().Y
                           << ")";
      }
    }
    const std::vector<testing::TTextBox> boxes = s.TextBoxes();
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      EXPECT_LE(boxes[a].Right, 1917) << boxes[a].Text << " runs off the page";
      EXPECT_LE(boxes[a].Bottom, 1440) << boxes[a].Text;
      for (std::size_t b = a + 1; b < boxes.size(); ++b)
        EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << boxes[a].Text << " / " << boxes[b].Text;
    }
    for (const TPrimitive& t : s.OfKind(TPrimitiveKind::Text)) EXPECT_GE(t.Font.Height, 22) << t.Text;
  };
  // Texts as long as the analyses write them.
  const std::string rule =
      "<D> from slope: decay length at L = 22 A, the steepest fall of the coefficients, as the "
      "initial slope of the sample";
  const std::string warning =
      "D from variance is not available: the corrected profile's tails do not fall as 1/s2 "
      "(their coefficient reads 0.000194 near and 0.000141 far from the peak), which points "
      "to a fitting range too narrow for the profile's tails";
  for (const int n : {256, 512, 1024, 2048}) {
    SCOPED_TRACE(n);
    TSingleLineResult single = SingleLine(n);
    single.Distribution.D.assign(single.Distribution.D.size(), 1.7);  // above the panel's top
    single.Texts = {"D from variance not available    Integration from 30.761 to 49.557 2theta    a3 5.000000",
                    "Fourier-Integralbreadth: 0.341       <D> from Integral Breadth: 275 A",
                    "left",
                    "right",
                    "Fourier Analysis,  <D> from distr.: 162 A (may be too low due to truncation of the tails)",
                    "Fourier Analysis,  <D> from slope: 147 A",
                    rule,
                    "demo_two_peaks_with_a_long_name",
                    "the peak used as standard was at  40.000",
                    "Deconvolution to harmonic 132 (L = 660 A), negative and noisy coefficients beyond it cut off"};
    single.Notes = {warning, warning, warning};
    RecordingSurface s;
    DrawSingleLinePage(s, single);
    expectInside(s);

    TMultipleLineResult multiple;
    multiple.Ok = true;
    multiple.Orders = {1, 2};
    multiple.H2Max = 4;
    multiple.M = 5;
    multiple.N = n;
    multiple.LineCount = n / 2;
    multiple.SizeCoefficients = Coefficients(n);
    multiple.Distribution = SizeDistribution(multiple.SizeCoefficients, n, 5, MakeDerivativeFilter(2, 2));
    multiple.Lines = {{{{1, -0.25}, {4, -1.0}}, 0, -0.25}, {{{1, -2.0}, {4, -8.0}}, 0, -2.0}};
    multiple.Texts = {"distr", "slope", "strain", "Orders used:  1.  2.  ", "sample"};
    RecordingSurface m;
    DrawMultipleLinePage(m, multiple);
    expectInside(m);
  }
}

}  // namespace
}  // namespace oreval
