// The instrument function: a Caglioti model fitted to a synthesised standard pattern recovers U, V and W, its
// section in the standard file reads back and leaves the entries readable, and the analyses' shape comes from it.
#include "analysis/instrument_function.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/single_line.h"
#include "bench/synthetic_scans.h"
#include "fit/fit_driver.h"
#include "fit/param_layout.h"
#include "fit/peak_results.h"

namespace oreval {
namespace {

constexpr double kU = 0.0045, kV = -0.0021, kW = 0.0032;  // deg², a laboratory diffractometer's order
constexpr double kLeftShare = 0.45;                       // hwL = 0.45·FWHM, hwR = 0.55·FWHM

double TrueFwhm(double twoTheta) {
  const double t = std::tan(twoTheta * std::numbers::pi / 360);
  return std::sqrt(kU * t * t + kV * t + kW);
}
double TrueExponentLeft(double twoTheta) { return 1.3 + 0.004 * twoTheta; }
double TrueExponentRight(double twoTheta) { return 1.6 + 0.006 * twoTheta; }

// A standard pattern of well separated lines from 25 to 135° whose shapes follow the laws above.
synthetic::TCase StandardPattern() {
  synthetic::TCase c{"standard pattern", 20.0, 0.01, 12000, {}, 20.0, 0.0, false};
  for (int j = 0; j < 8; ++j) {
    const double x = 25 + 15.5 * j;
    c.Peaks.push_back({x, 20000.0, kLeftShare * TrueFwhm(x), (1 - kLeftShare) * TrueFwhm(x), TrueExponentLeft(x),
                       TrueExponentRight(x)});
  }
  return c;
}

struct TNullReporter : TFitReporter {
  void Caption(const std::string&, bool) override {}
  void State(const TFitProgress&) override {}
};

struct TPatternCase {
  const char* Name;
  unsigned Seed;     // 0: noise-free
  double Tolerance;  // relative, on U, V and W
};

class CagliotiRecovery : public ::testing::TestWithParam<TPatternCase> {};

TEST_P(CagliotiRecovery, FitOfTheWholePatternRecoversUVW) {
  const TPatternCase& c = GetParam();
  Workspace ws;
  synthetic::Load(ws, StandardPattern(), c.Seed);
  ws.Settings.MaxTotalIterations = 200;
  TNullReporter reporter;
  ASSERT_EQ(FitHeadless(ws, reporter), TFitStatus::Completed);
  ParamsToPeaks(ws);
  const TInstrumentFit fit = FitInstrumentModel(InstrumentPointsOf(ws));
  ASSERT_TRUE(fit.Ok) << fit.Error;
  const TInstrumentModel& m = fit.Model;
  const struct {
    const char* Law;
    const TCagliotiLaw& Fitted;
    double Scale;  // FWHM² of the law over the true FWHM²
  } laws[] = {{"full", m.Full, 1},
              {"left", m.Left, 4 * kLeftShare * kLeftShare},
              {"right", m.Right, 4 * (1 - kLeftShare) * (1 - kLeftShare)}};
  for (const auto& law : laws) {
    // Noise moves U, V and W along their strong correlation; the law they make stays on the truth.
    if (c.Seed == 0) {
      EXPECT_NEAR(law.Fitted.U, kU * law.Scale, c.Tolerance * kU * law.Scale) << law.Law;
      EXPECT_NEAR(law.Fitted.V, kV * law.Scale, c.Tolerance * std::fabs(kV) * law.Scale) << law.Law;
      EXPECT_NEAR(law.Fitted.W, kW * law.Scale, c.Tolerance * kW * law.Scale) << law.Law;
    }
    for (double x : {30.0, 60.0, 90.0, 130.0}) {
      const double truth = TrueFwhm(x) * std::sqrt(law.Scale);
      EXPECT_NEAR(law.Fitted.FwhmAt(x), truth, c.Tolerance * truth) << c.Name << " " << law.Law << " at " << x;
    }
    // Eight lines: the uncertainties are known.
    EXPECT_TRUE(std::isfinite(law.Fitted.UError) && std::isfinite(law.Fitted.WError)) << c.Name;
  }
  EXPECT_NEAR(m.ExponentLeft.At(80), TrueExponentLeft(80), c.Seed ? 0.05 : 0.005) << c.Name;
  EXPECT_NEAR(m.ExponentRight.At(80), TrueExponentRight(80), c.Seed ? 0.05 : 0.005) << c.Name;
  ASSERT_EQ(fit.Residuals.size(), 8u);
  for (const TInstrumentResidual& r : fit.Residuals) EXPECT_LT(std::fabs(r.Fwhm - r.ModelFwhm), 0.01 * r.Fwhm);
  const auto shape = InstrumentShapeAt(m, 60);
  ASSERT_TRUE(shape);
  EXPECT_NEAR(shape->HalfWidthLeft + shape->HalfWidthRight, TrueFwhm(60), 0.02 * TrueFwhm(60));
}

INSTANTIATE_TEST_SUITE_P(InstrumentFunction, CagliotiRecovery,
                         ::testing::Values(TPatternCase{"exact", 0, 0.02}, TPatternCase{"noisy", 21, 0.015}),
                         [](const auto& test) { return std::string(test.param.Name); });

TInstrumentPoint Point(double angle, double fwhm, double m = 1.5) {
  return {{angle, fwhm / 2, fwhm / 2, m, m}, NAN, NAN, NAN, NAN};
}

TEST(InstrumentFunction, TooFewLinesAreRefusedAndThreeHaveNoUncertainty) {
  const TInstrumentPoint two[] = {Point(30, TrueFwhm(30)), Point(60, TrueFwhm(60))};
  const TInstrumentFit refused = FitInstrumentModel(two);
  EXPECT_FALSE(refused.Ok);
  EXPECT_EQ(refused.Error, "The instrument function needs at least 3 fitted lines of the standard; 2 given.");

  // A line without a usable width is left out with a warning, not fitted.
  const TInstrumentPoint three[] = {Point(30, TrueFwhm(30)), Point(60, TrueFwhm(60)), Point(90, 0),
                                    Point(120, TrueFwhm(120))};
  const TInstrumentFit exact = FitInstrumentModel(three);
  ASSERT_TRUE(exact.Ok) << exact.Error;
  EXPECT_NEAR(exact.Model.Full.U, kU, 1e-9);
  EXPECT_NEAR(exact.Model.Full.V, kV, 1e-9);
  EXPECT_NEAR(exact.Model.Full.W, kW, 1e-9);
  EXPECT_TRUE(std::isnan(exact.Model.Full.UError));
  ASSERT_EQ(exact.Notes.size(), 2u);
  EXPECT_EQ(exact.Notes[0], "The line at 90.000 has no usable width or exponent and is left out.");
}

TEST(InstrumentFunction, CoverageWarningOutsideTheFittedLines) {
  TInstrumentModel m;
  m.FirstAngle = 30;
  m.LastAngle = 120;
  EXPECT_EQ(InstrumentCoverageWarning(m, 30), "");
  EXPECT_EQ(InstrumentCoverageWarning(m, 120.4), "");
  EXPECT_EQ(InstrumentCoverageWarning(m, 20),
            "The instrument model was fitted to lines from 30.00 to 120.00° 2theta; at 20.00° its shape is "
            "extrapolated. Fit standard lines that cover the analysed angle.");
}

TInstrumentModel SomeModel() {
  const TInstrumentPoint points[] = {Point(30, TrueFwhm(30), 1.2), Point(60, TrueFwhm(60), 1.4),
                                     Point(90, TrueFwhm(90), 1.6), Point(120, TrueFwhm(120), 1.8)};
  return FitInstrumentModel(points).Model;
}

TEST(InstrumentFunction, SectionAfterTheTerminatingEntryReadsBackAndLeavesTheEntriesReadable) {
  const TInstrumentModel m = SomeModel();
  const std::vector<TStandardLine> lines{{30, 0.03, 0.03, 1.2, 1.2}, {60, 0.04, 0.04, 1.4, 1.4}};
  const std::string userNote = "measured 2026-11-03, LaB6\n";
  const std::string text = StandardFileText(lines, TailWithInstrumentModel(userNote, m));

  const TStandardContent content = ReadStandardFile(text);
  EXPECT_EQ(content.Lines, lines);
  EXPECT_TRUE(content.Terminated);
  EXPECT_NE(content.Tail.find(userNote), std::string::npos);
  const auto back = ReadInstrumentModel(text);
  ASSERT_TRUE(back);
  for (const auto& [a, b] : {std::pair{&m.Left, &back->Left}, {&m.Right, &back->Right}, {&m.Full, &back->Full}}) {
    EXPECT_EQ(a->U, b->U);
    EXPECT_EQ(a->V, b->V);
    EXPECT_EQ(a->W, b->W);
    EXPECT_EQ(a->UError, b->UError);  // shortest round-trip text, exact
  }
  EXPECT_EQ(back->ExponentLeft.A, m.ExponentLeft.A);
  EXPECT_EQ(back->ExponentRight.B, m.ExponentRight.B);
  EXPECT_EQ(back->Lines, 4);

  // A second store replaces the section and keeps the user's text.
  TInstrumentModel changed = m;
  changed.Full.U *= 2;
  const std::string again = TailWithInstrumentModel(content.Tail, changed);
  EXPECT_EQ(again.find("\ncovers "), again.rfind("\ncovers "));
  EXPECT_NE(again.find(userNote), std::string::npos);
  EXPECT_EQ(ReadInstrumentModel(again)->Full.U, changed.Full.U);
}

TEST(InstrumentFunction, DamagedSectionsReadAsNoModel) {
  const std::string good = InstrumentModelText(SomeModel());
  const struct {
    const char* Name;
    std::string Text;
  } cases[] = {
      {"no end line", good.substr(0, good.find(kInstrumentSectionEnd))},
      {"a word for a number", std::string(good).replace(good.find("left ") + 5, 1, "x")},
      {"no full law",
       std::string(good).erase(good.find("full "), good.find('\n', good.find("full ")) + 1 - good.find("full "))},
      {"empty", ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadInstrumentModel(c.Text)) << c.Name;
}

TEST(InstrumentFunction, AnalysesTakeTheModelsShapeAtThePeaksOwnAngle) {
  const TInstrumentModel m = SomeModel();
  const std::vector<TStandardLine> lines{{30, 0.5, 0.5, 9, 9}};
  const std::string withModel = StandardFileText(lines, TailWithInstrumentModel("", m));
  const auto chosen = ChooseInstrumentShape(withModel, 75);
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(chosen->FromModel);
  EXPECT_TRUE(chosen->Choice.Used.empty());
  EXPECT_EQ(chosen->Choice.Line, *InstrumentShapeAt(m, 75));
  EXPECT_TRUE(chosen->Notes.empty());
  EXPECT_EQ(ChooseInstrumentShape(withModel, 150)->Notes.size(), 1u);

  // Without a model the nearest entry, as before.
  const auto plain = ChooseInstrumentShape(StandardFileText(lines), 75);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->FromModel);
  EXPECT_EQ(plain->Choice.Line, lines[0]);
}

TEST(InstrumentFunction, SingleLineAnalysisTakesTheShapeAtThePeakFromTheModel) {
  const TInstrumentModel m = SomeModel();
  Workspace ws;
  ws.Scan.LambdaMean = 1.540562f;
  ws.Fit.PeakCount = 1;
  const double hw = 0.2, mm = 1.2, k = (std::pow(2.0, 1 / mm) - 1) / (hw * hw);
  const double values[] = {0, 1000, 47.3, k, mm, k, mm};
  for (int e = 1; e <= 6; ++e)
    ws.Fit.Params[static_cast<std::size_t>(PeakParamIndex(0, TPeakParam(e)))] = static_cast<float>(values[e]);
  const std::vector<TStandardLine> lines{{47, 0.5, 0.5, 9, 9}};  // an entry the model must win over
  const TSingleLineResult r = ComputeSingleLineAnalysis(ws, StandardFileText(lines, TailWithInstrumentModel("", m)));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_TRUE(r.StandardLines.empty());
  const auto expected =
      InstrumentShapeAt(m, ws.Fit.Params[static_cast<std::size_t>(PeakParamIndex(0, TPeakParam::Position))]);
  EXPECT_EQ(r.Standard, *expected);
  EXPECT_EQ(r.Texts.Standard, "the standard's shape came from the instrument model at  47.300");
  // Without the model, the entry as before.
  EXPECT_EQ(ComputeSingleLineAnalysis(ws, StandardFileText(lines)).Texts.Standard,
            "the peak used as standard was at  47.000");
}

}  // namespace
}  // namespace oreval
