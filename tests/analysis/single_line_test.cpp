// The single-line analysis on fitted peaks made by hand: grid, deconvolution, files and every refusal.
#include "analysis/single_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>

#include "analysis/step_file.h"
#include "core/numtext.h"
#include "fit/peak_results.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

// One entry, then the terminator whose angle is 0. An entry holds the angle, two half widths and
// two shape exponents.
constexpr const char* kStandard = "40 0.05 0.05 1.5 1.5\n0 0 0 0 0\n";

struct TPeakShape {
  // HalfWidth is measured from the maximum to one side, so the full width at half height is twice
  // as large.
  double Height, Position, HalfWidth, M;
};

// A fitted workspace: Params of the peaks and the peak table derived from them; peak 1 flagged.
std::unique_ptr<Workspace> Fitted(std::initializer_list<TPeakShape> peaks) {
  auto ws = std::make_unique<Workspace>();
  int i = 0;
  for (const TPeakShape& p : peaks) {
    float* a = &ws->Fit.Params[6 * i];
    const double k = (std::pow(2.0, 1 / p.M) - 1) / (p.HalfWidth * p.HalfWidth);
    a[1] = static_cast<float>(p.Height);
    a[2] = static_cast<float>(p.Position);
    a[3] = a[5] = static_cast<float>(k);
    a[4] = a[6] = static_cast<float>(p.M);
    ++i;
  }
  ws->Fit.PeakCount = i;
  ParamsToPeaks(*ws);
  ws->Scan.Stem = "sample";
  ws->Scan.Lambda2Lambda1 = 0;  // Kα1 only, as the peaks are made
  return ws;
}

// A missing file reads as an empty string, so a comparison with expected content fails instead of
// stopping the test.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts newlines, so a last line without one is not included.
std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(SingleLine, DefaultsGiveTheStepAndTheFileSizes) {
  const auto ws = Fitted({{1000, 40, 0.15, 1.2}});
  testing::TempDir dir;
  dir.Write("oreval.std", kStandard);
  const TSingleLineResult r = RunSingleLineAnalysis(*ws, dir.File("oreval.std"), dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.M, 5.0) << "harmonics lie Δ apart in L";
  EXPECT_NEAR(r.Angles[256], 40, 1e-9) << "point N/2 lies on the main peak";
  const double lambda = ws->Scan.LambdaMean;
  const auto s = [&](double t) { return 2 * std::sin(t * std::numbers::pi / 360) / lambda; };
  EXPECT_NEAR(s(r.LastAngle) - s(r.FirstAngle), 511.0 / 2560, 1e-12);
  EXPECT_EQ(r.Files, (std::vector<std::string>{dir.File("a.cor"), dir.File("sample.f1"), dir.File("sample.a3"),
                                               dir.File("sample.s1")}));
  EXPECT_EQ(Lines(ReadText(dir.File("a.cor"))), 511u);
  EXPECT_EQ(Lines(ReadText(dir.File("sample.f1"))), 256u);
  EXPECT_EQ(Lines(ReadText(dir.File("sample.s1"))), 124u);
  EXPECT_EQ(ReadText(dir.File("sample.a3")), "5 40 1 1.541838");
  EXPECT_EQ(ReadText(dir.File("sample.f1")).substr(0, 2), "1\n");
  EXPECT_EQ(r.Texts.Standard, "the peak used as standard was at  40.000");
  EXPECT_EQ(r.Texts.Stem, "sample");
  EXPECT_TRUE(r.SlopeSize && r.IntegralBreadthSize);
  EXPECT_EQ(r.Texts.Slope, CFormat("Fourier Analysis,  <D> from slope: %.0f Å", *r.SlopeSize));
  // A Pearson VII above 1 over one of 1.5 starts flat: the tangent is taken at the steepest fall.
  EXPECT_EQ(r.Texts.SlopeRule.substr(0, 36), "<D> from slope: decay length at L = ") << r.Texts.SlopeRule;
  EXPECT_NE(r.Texts.SlopeRule.find("the steepest fall"), std::string::npos) << r.Texts.SlopeRule;
  EXPECT_EQ(r.Texts.Deconvolution.substr(0, 26), "Deconvolution to harmonic ") << r.Texts.Deconvolution;
  // Exponent 1.2 against the standard's 1.5: the corrected tails fall faster than 1/s², so there is no variance
  // size, and the page says why.
  EXPECT_FALSE(r.VarianceSize);
  EXPECT_EQ(r.Texts.Variance.substr(0, 31), "D from variance not available  ");
  EXPECT_NE(r.Texts.Variance.find("a3 5.000000"), std::string::npos) << r.Texts.Variance;
  ASSERT_FALSE(r.Notes.empty());
  EXPECT_EQ(r.Notes[0].substr(0, 35), "D from variance is not available: t") << r.Notes[0];
  EXPECT_EQ(r.LeftSize, r.RightSize) << "symmetric peak and standard";
  EXPECT_EQ(r.LeftDistortion, r.RightDistortion);
}

TEST(SingleLine, SampleLikeTheStandardDeconvolvesToOneSpikeWithASingleEntryStandard) {
  // One entry before the terminator: the entry that ends the search has no half width, the selected one has.
  const auto ws = Fitted({{500, 40, 0.05, 1.5}});
  // This entry point takes the text of the standard file and not its path, so it needs no
  // directory.
  const TSingleLineResult r = ComputeSingleLineAnalysis(*ws, kStandard);
  ASSERT_TRUE(r.Ok) << r.Error;
  // Equal width and exponent in sample and standard leave no broadening, so everything gathers in
  // one point. The sample's height of 500 does not show, as the corrected profile has its maximum
  // at 1.
  EXPECT_NEAR(r.Corrected[257], 1.0, 1e-9);
  for (int j = 1; j <= 512; ++j) {
    if (j != 257) {
      EXPECT_LT(r.Corrected[j], 1e-5) << j;
    }
  }
  EXPECT_TRUE(r.Files.empty()) << "computing writes nothing";
}

TEST(SingleLine, MainPeakIsTheHighestFlaggedPeakAndTheLowerNumberOnATie) {
  auto ws = Fitted({{300, 39.8, 0.1, 1.5}, {800, 40.2, 0.1, 1.5}, {800, 40.6, 0.1, 1.5}});
  // Peaks 2 and 3 tie at 800, and the lower number wins.
  ws->Fit.PeakFlags = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  TSingleLineResult r = ComputeSingleLineAnalysis(*ws, kStandard);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.MainPeak, 2);
  EXPECT_NEAR(r.MainAngle, 40.2, 1e-5);
  // With the flag of peak 2 gone, peak 3 at 800 beats peak 1 at 300: an equally high peak without
  // a flag does not count.
  ws->Fit.PeakFlags = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ComputeSingleLineAnalysis(*ws, kStandard).MainPeak, 3);
}

TEST(SingleLine, RefusesWhatCannotBeAnalysedWithAMessage) {
  struct TCase {
    const char* What;
    std::array<bool, kMaxPeaks> Flags;
    const char* Standard;
    double Position;
    float Interval;
    // Searched for anywhere in the error, so an entry may give just the telling part of the
    // message.
    const char* Message;
  };
  // A list such as {1} flags peak 1 and leaves the others false. An entry that does not parse
  // counts as no entry, while one that is selected but has a zero width gets its own message. At
  // 170° sin θ is already 0.996, which leaves hardly any room above the peak.
  const TCase cases[] = {
      {"no peak flagged", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kStandard, 40, 5, "No peak is marked for the cluster!"},
      {"flag beyond PeakCount",
       {1, 0, 1, 0, 0, 0, 0, 0, 0, 0},
       kStandard,
       40,
       5,
       "Peak 3 is marked for the cluster, but only 1 peaks are fitted!"},
      {"no standard entry", {1}, "0 0 0 0 0\n", 40, 5, "The standard file has no entry for the peak at 40.000!"},
      {"unreadable standard", {1}, "forty 0.05 0.05 1.5 1.5\n0\n", 40, 5, "The standard file has no entry"},
      {"selected entry without width",
       {1},
       "40 0 0.05 1.5 1.5\n0\n",
       40,
       5,
       "The standard entry at 40.000 needs positive half widths and exponents!"},
      {"grid beyond 180°", {1}, "170 0.05 0.05 1.5 1.5\n0\n", 170, 2.5, "reaches beyond 180° 2theta!"},
  };
  for (const TCase& c : cases) {
    auto ws = Fitted({{1000, c.Position, 0.15, 1.2}});
    ws->Fit.PeakFlags = c.Flags;
    ws->LineAnalysis.Interval = c.Interval;
    const TSingleLineResult r = ComputeSingleLineAnalysis(*ws, c.Standard);
    EXPECT_FALSE(r.Ok) << c.What;
    EXPECT_NE(r.Error.find(c.Message), std::string::npos) << c.What << ": " << r.Error;
  }
}

TEST(SingleLine, MissingStandardFileAbandonsTheAnalysisAndWritesNothing) {
  const auto ws = Fitted({{1000, 40, 0.15, 1.2}});
  testing::TempDir dir;
  const TSingleLineResult r = RunSingleLineAnalysis(*ws, dir.File("oreval.std"), dir.Path());
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "Cannot find standard file '" + dir.File("oreval.std") + "'!\nResults will be meaningless...");
  EXPECT_FALSE(std::ifstream(dir.File("a.cor")).good());
}

TEST(SingleLine, ExponentBelowOneWarnsAndUnusableSideReadsNotAvailable) {
  auto ws = Fitted({{1000, 40, 0.15, 0.9}});
  TSingleLineResult r = ComputeSingleLineAnalysis(*ws, kStandard);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_NE(std::find(r.Notes.begin(), r.Notes.end(),
                      "Peak 1 has a shape exponent below 1 (left 0.900, right 0.900): A(L) is singular at L = 0 and "
                      "the size from the slope is unreliable."),
            r.Notes.end());
  EXPECT_TRUE(r.SlopeSize) << "the values stand";

  // The peak table's exponent at ½: Γ(m − ½) is undefined, that side is not available, the rest stands.
  ws->Fit.Peaks[0].ExpoLeft = 0.5f;
  r = ComputeSingleLineAnalysis(*ws, kStandard);
  ASSERT_TRUE(r.Ok);
  EXPECT_FALSE(r.LeftSize || r.LeftDistortion);
  EXPECT_TRUE(r.RightSize && r.RightDistortion);
  EXPECT_EQ(r.Texts.LeftSide, "DEHLEZ et al., left side       <D>:  not available  Distortion: not available   ");
}

TEST(SingleLine, RefusedDerivativeFilterGivesTheErrorTextAndAWarning) {
  auto ws = Fitted({{1000, 40, 0.15, 1.2}});
  ws->LineAnalysis.DerivOrder = 1;
  const TSingleLineResult r = ComputeSingleLineAnalysis(*ws, kStandard);
  ASSERT_TRUE(r.Ok);
  EXPECT_FALSE(r.DistributionSize);
  EXPECT_EQ(r.Texts.Distribution, "Error.: .........");
  ASSERT_FALSE(r.Notes.empty());
  EXPECT_NE(r.Notes[0].find("order 1 with 2 points"), std::string::npos);
}

TEST(SingleLine, StandardFarAwayIsInterpolatedOrWarnedAbout) {
  const auto ws = Fitted({{1000, 82, 0.3, 1.2}});
  const TSingleLineResult between = ComputeSingleLineAnalysis(*ws, "28.5 0.05 0.05 1.5 1.5\n95 0.09 0.09 1.3 1.3\n0\n");
  ASSERT_TRUE(between.Ok) << between.Error;
  ASSERT_EQ(between.StandardLines.size(), 2u);
  const double w = (82 - 28.5) / (95 - 28.5);
  EXPECT_NEAR(between.Standard.HalfWidthLeft, 0.05 + w * 0.04, 1e-12);
  EXPECT_NEAR(between.Standard.ExponentRight, 1.5 - w * 0.2, 1e-12);
  EXPECT_EQ(between.Texts.Standard, "the standard was interpolated between the peaks at  28.500 and 95.000");

  const TSingleLineResult far = ComputeSingleLineAnalysis(*ws, "28.5 0.05 0.05 1.5 1.5\n0\n");
  ASSERT_TRUE(far.Ok) << far.Error;
  EXPECT_EQ(far.Texts.Standard, "the peak used as standard was at  28.500");
  EXPECT_NE(std::find(far.Notes.begin(), far.Notes.end(),
                      "The nearest standard line (28.500) is 53.5° from the peak and no lines bracket it: the "
                      "instrument's shape there is a guess. Add a standard line near 82.0°."),
            far.Notes.end());
  for (const std::string& warning : between.Notes)
    EXPECT_EQ(warning.find("nearest standard line"), std::string::npos) << warning;
}

TEST(SingleLine, WarnsOfKAlpha2NotFittedAndOfSidesNarrowerThanTheStandard) {
  auto ws = Fitted({{1000, 40, 0.15, 1.2}});
  const auto kAlpha2 = [](const TSingleLineResult& r) {
    return std::count_if(r.Notes.begin(), r.Notes.end(),
                         [](const std::string& w) { return w.find("Kα2") != std::string::npos; });
  };
  EXPECT_EQ(kAlpha2(ComputeSingleLineAnalysis(*ws, kStandard)), 0) << "Kα1 only";
  ws->Scan.Lambda2Lambda1 = 0.5f;
  EXPECT_EQ(kAlpha2(ComputeSingleLineAnalysis(*ws, kStandard)), 1);
  ws->Fit.SeparateAlpha2 = true;
  EXPECT_EQ(kAlpha2(ComputeSingleLineAnalysis(*ws, kStandard)), 0) << "fitted as doublets";

  // Sides narrower than the standard's: no size (not a negative one), and the page says why.
  const auto narrow = Fitted({{1000, 40, 0.03, 1.5}});
  const TSingleLineResult r = ComputeSingleLineAnalysis(*narrow, kStandard);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_FALSE(r.LeftSize || r.RightSize);
  EXPECT_EQ(r.Texts.LeftSide.substr(0, 48), "DEHLEZ et al., left side       <D>:  not availab");
  for (const char* side : {"left", "right"})
    EXPECT_NE(std::find(r.Notes.begin(), r.Notes.end(),
                        CFormat("DEHLEZ %s side: the peak's Cauchy breadth is not above the standard's, so it shows no "
                                "size broadening; the size is not available.",
                                side)),
              r.Notes.end());
}

// A fit that stopped before its minimum: the page warns, and the step file marks that order for the
// multiple-line analysis; the mark of another order's fit stays until that order is analysed again.
TEST(SingleLine, AFitThatDidNotConvergeIsWarnedAboutAndMarkedForItsOrder) {
  testing::TempDir dir;
  auto ws = Fitted({{1000, 40, 0.15, 1.2}});
  const auto warned = [](const TSingleLineResult& r) {
    return std::any_of(r.Notes.begin(), r.Notes.end(), [](const std::string& w) {
      return w.rfind("The fit of these peaks stopped at the iteration limit after 50 iterations", 0) == 0;
    });
  };
  EXPECT_FALSE(warned(ComputeSingleLineAnalysis(*ws, kStandard))) << "an ending not known is not guessed";
  ws->Fit.Results.Ending = {true, TStopReason::IterationLimit, TWeighting::Poisson};
  ws->Fit.Results.TotalIterations = 50;
  ws->LineAnalysis.ReflectionOrder = 2;
  TSingleLineResult r = ComputeSingleLineAnalysis(*ws, kStandard);
  EXPECT_TRUE(warned(r));
  ASSERT_TRUE(WriteSingleLineFiles(*ws, r, dir.Path()));
  EXPECT_EQ(ParseStepFile(ReadText(dir.File("sample.a3")))->NotConverged, 1u << 2);

  ws->Fit.Results.Ending.StopReason = TStopReason::Converged;
  ws->LineAnalysis.ReflectionOrder = 1;
  r = ComputeSingleLineAnalysis(*ws, kStandard);
  EXPECT_FALSE(warned(r));
  ASSERT_TRUE(WriteSingleLineFiles(*ws, r, dir.Path()));
  EXPECT_EQ(ParseStepFile(ReadText(dir.File("sample.a3")))->NotConverged, 1u << 2);
  ws->LineAnalysis.ReflectionOrder = 2;
  r = ComputeSingleLineAnalysis(*ws, kStandard);
  ASSERT_TRUE(WriteSingleLineFiles(*ws, r, dir.Path()));
  EXPECT_EQ(ParseStepFile(ReadText(dir.File("sample.a3")))->NotConverged, 0u);
}

TEST(SingleLine, GridCoarserThanTheProfileWarnsAndGivesNoFourierSize) {
  auto ws = Fitted({{1000, 40, 0.01, 1.0}});
  ws->LineAnalysis.DataPoints = 256;
  ws->LineAnalysis.Interval = 2.5f;  // 1/(N·Δ) = 1.6e-3 Å⁻¹ against an FWHM of about 2.1e-4 Å⁻¹
  const TSingleLineResult r = ComputeSingleLineAnalysis(*ws, "40 0.005 0.005 1 1\n0\n");
  ASSERT_TRUE(r.Ok) << r.Error;
  const auto has = [&](const char* start) {
    return std::any_of(r.Notes.begin(), r.Notes.end(), [&](const std::string& w) { return w.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(has("The grid step 1/(N·Δ) = 1.56e-03 Å⁻¹ is coarser than a fifth of the sample's FWHM"));
  EXPECT_TRUE(has("The profiles are sampled too coarsely"));
  EXPECT_FALSE(r.SlopeSize || r.VarianceSize || r.IntegralBreadthSize || r.DistributionSize);
  EXPECT_EQ(r.Texts.Slope, "Fourier Analysis,  <D> from slope: not available");
}

TEST(SingleLine, OutputNamesStayInTheirDirectory) {
  auto ws = Fitted({{1000, 40, 0.15, 1.2}});
  // The directory part of the stem is dropped and the rest is used as the name, unlike the
  // multiple-line analysis, which refuses such a stem.
  ws->Scan.Stem = "../../escape";
  ws->LineAnalysis.ReflectionOrder = 3;
  testing::TempDir dir;
  dir.Write("oreval.std", kStandard);
  const TSingleLineResult r = RunSingleLineAnalysis(*ws, dir.File("oreval.std"), dir.Path());
  ASSERT_TRUE(r.Ok) << r.Error;
  // The digit in the extension is the reflection order, here 3, for the coefficient file and the
  // distribution file alike.
  EXPECT_EQ(r.Files[1], dir.File("escape.f3"));
  EXPECT_EQ(r.Files[3], dir.File("escape.s3"));
}

}  // namespace
}  // namespace oreval
