// Fit driver: recovery of synthetic problems, iteration limits, stop request, held peaks, point selection,
// failures, and the whole start-fit command driven headless.
#include "fit/fit_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/synthetic_scans.h"
#include "core/arith_fault.h"
#include "core/commands.h"
#include "core/file_io.h"
#include "fit/peak_results.h"
#include "scanio/load_driver.h"
#include "tests/support/sample_scans.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::LoadTwoPeakSampleWithPicks;
using testing::ScriptedPlatform;
using testing::TempDir;

// Records the run: pass number (counted by the preparing captions) at every state update.
struct TRecorder : TFitReporter {
  int Pass = 0;
  std::vector<std::pair<int, TFitProgress>> States;
  std::function<void(const TRecorder&)> OnState;
  void Caption(const std::string& caption, bool) override {
    if (caption == kCaptionPreparing) ++Pass;
  }
  void State(const TFitProgress& p) override {
    // The update is stored before the hook runs, so OnState can read it as States.back().
    States.emplace_back(Pass, p);
    if (OnState) OnState(*this);
  }
};

// Turns a half width w and an exponent m into the factor K of a side shaped like (1 + K x²)^−m: at
// x = w the profile must be one half, so 1 + K w² = 2^(1/m). For w = 0.1 and m = 1, K = (2 − 1) /
// 0.01 = 100.
float K(double w, double m) { return static_cast<float>((std::pow(2.0, 1.0 / m) - 1.0) / (w * w)); }

struct TRecoveryCase {
  synthetic::TCase Case;
  unsigned Seed;  // 0: noise-free
};

class Recovery : public ::testing::TestWithParam<TRecoveryCase> {};

TEST_P(Recovery, FullDriverFindsTheTruth) {
  const TRecoveryCase& c = GetParam();
  Workspace ws;
  synthetic::Load(ws, c.Case, c.Seed);
  if (c.Seed == 0) ws.Settings.MaxTotalIterations = 200;  // exact data: χ² keeps falling fast
  TRecorder recorder;
  TFitSummary summary;
  ASSERT_EQ(FitHeadless(ws, recorder, nullptr, &summary), TFitStatus::Completed);
  for (std::size_t j = 0; j < c.Case.Peaks.size(); ++j) {
    const synthetic::TPeakTruth& t = c.Case.Peaks[j];
    const float* a = PeakEntries(ws.Fit.Params.data(), static_cast<int>(j));
    const double truth[6] = {t.Height,   t.Position, K(t.WhmLeft, t.ExpoLeft), t.ExpoLeft, K(t.WhmRight, t.ExpoRight),
                             t.ExpoRight};
    for (int e = 0; e < 6; ++e) {
      const double sigma =
          summary.Sigma[static_cast<std::size_t>(PeakParamIndex(static_cast<int>(j), TPeakParam(e + 1)))];
      const double tolerance = c.Seed ? 4 * sigma : 1e-4 * std::fabs(truth[e]);
      EXPECT_NEAR(a[e + 1], truth[e], tolerance) << c.Case.Name << " peak " << j << " entry " << e + 1;
    }
  }
  if (c.Seed == 0) {
    EXPECT_NEAR(ws.Fit.Results.Reliability, 100, 1e-2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FitDriver, Recovery,
    ::testing::Values(TRecoveryCase{synthetic::OneSplitPeak(), 0}, TRecoveryCase{synthetic::OneSplitPeak(), 11},
                      TRecoveryCase{synthetic::FiveOverlapping(), 0}, TRecoveryCase{synthetic::FiveOverlapping(), 12},
                      TRecoveryCase{synthetic::OneDoublet(), 0}, TRecoveryCase{synthetic::OneDoublet(), 13}),
    [](const auto& test) {
      // The suffix keeps names unique, as each problem appears once with seed 0 and once with
      // noise. Spaces are replaced because GoogleTest allows only letters, digits and underscores
      // in these names.
      std::string n = test.param.Case.Name + (test.param.Seed ? "_noisy" : "_exact");
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(FitDriver, IterationLimits) {
  Workspace ws;
  synthetic::Load(ws, synthetic::OneSplitPeak(), 5);
  const TPeak start = ws.Fit.Peaks[0];

  ws.Settings.Iterations = 0;  // every pass makes only its initialising call
  TRecorder none;
  ASSERT_EQ(FitHeadless(ws, none), TFitStatus::Completed);
  EXPECT_EQ(ws.Fit.Results.TotalIterations, 0);
  EXPECT_EQ(none.Pass, kPasses);
  EXPECT_EQ(none.States.size(), 1u);  // the opening update only
  EXPECT_GT(ws.Fit.Peaks[0].Area, 0);
  EXPECT_NEAR(ws.Fit.Peaks[0].IntBreadth, ws.Fit.Peaks[0].BetaLeft + ws.Fit.Peaks[0].BetaRight, 1e-6);

  ws.Settings.Iterations = 12;
  ws.Settings.MaxTotalIterations = 3;
  ws.Settings.FitUntilConverged = false;  // the traditional protocol: the budget ends the run
  ws.Fit.Peaks[0] = start;
  TRecorder three;
  ASSERT_EQ(FitHeadless(ws, three), TFitStatus::Completed);
  EXPECT_EQ(ws.Fit.Results.TotalIterations, 3);
  for (const auto& [pass, p] : three.States)
    if (p.TotalIterations > 0) {
      EXPECT_EQ(pass, 1);
    }
  EXPECT_EQ(three.Pass, kPasses);
}

TEST(FitDriver, StopDuringPassTwoEndsThatPassAndSkipsTheRest) {
  Workspace ws;
  synthetic::Load(ws, synthetic::FiveOverlapping(), 3);
  std::atomic<bool> stop{false};
  int iterationsAtStop = -1;
  TRecorder recorder;
  recorder.OnState = [&](const TRecorder& r) {
    if (r.Pass == 2 && r.States.back().second.TotalIterations > 0 && iterationsAtStop < 0) {
      iterationsAtStop = r.States.back().second.TotalIterations;
      stop = true;
    }
  };
  ASSERT_EQ(FitHeadless(ws, recorder, &stop), TFitStatus::Completed);
  ASSERT_GT(iterationsAtStop, 0);
  EXPECT_EQ(ws.Fit.Results.TotalIterations, iterationsAtStop);
  EXPECT_EQ(ws.Fit.Results.StopRequested, 1);
  EXPECT_EQ(recorder.Pass, kPasses);
}

TEST(FitDriver, ReportedReliabilityNeverDrops) {
  Workspace ws;
  synthetic::Load(ws, synthetic::FiveOverlapping(), 4);
  TRecorder recorder;
  ASSERT_EQ(FitHeadless(ws, recorder), TFitStatus::Completed);
  float last = 0;
  for (const auto& [pass, p] : recorder.States)
    if (p.TotalIterations > 0) {
      EXPECT_GE(p.Reliability, last);
      last = p.Reliability;
    }
  EXPECT_GT(last, 90);
}

TEST(FitDriver, PeakOutsideTheRangeIsHeldAndItsFlagsReturn) {
  Workspace ws;
  synthetic::Load(ws, synthetic::FiveOverlapping(), 6);
  ws.Fit.FitHigh = 46.0f;  // the fifth peak (47.3°) lies outside
  ws.Fit.Peaks[4].RefineWhmLeft = false;
  const TPeak before = ws.Fit.Peaks[4];
  TRecorder recorder;
  ASSERT_EQ(FitHeadless(ws, recorder), TFitStatus::Completed);
  const TPeak& after = ws.Fit.Peaks[4];
  EXPECT_EQ(after.Position, before.Position);
  EXPECT_EQ(after.Intensity, before.Intensity);
  EXPECT_NEAR(after.WhmRight, before.WhmRight, 1e-6);
  EXPECT_EQ(after.ExpoLeft, before.ExpoLeft);
  EXPECT_EQ((std::array{after.RefinePosition, after.RefineIntensity, after.RefineWhmLeft, after.RefineWhmRight,
                        after.RefineExpoLeft, after.RefineExpoRight}),
            (std::array{true, true, false, true, true, true}));
  EXPECT_NE(ws.Fit.Peaks[0].Position, synthetic::FiveOverlapping().Peaks[0].Position + 0.0f);
}

TEST(FitDriver, FitPointsFollowTheSpacingAndStopAtTheLastPoint) {
  Workspace ws;
  ws.Scan.Count = 200;
  for (int i = 0; i < 200; ++i) ws.Scan.Angles[i] = 0.1f * static_cast<float>(i);
  ws.Fit.DataSpacing = 5;
  ws.Fit.FitLow = 1.05f;    // angles above it from index 11 on
  ws.Fit.FitHigh = 11.15f;  // 101 points, indices 11..111
  int first = 0;
  // The range holds indices 11 to 111. Every fifth one counted from 11 gives 11, 16, ... 111,
  // which is 21 points, and first comes back as 11.
  EXPECT_EQ(FitPointCount(ws, first), 1 + 20);  // 1 + the in-range indices among 0, 5, 10, ... (from the first point)
  EXPECT_EQ(first + ws.Fit.DataSpacing, 16);
  // A range reaching the end: the points end at the last loaded one.
  ws.Fit.FitHigh = 100;
  const int n = FitPointCount(ws, first);
  // With n = 188 / 5 = 37 in integer division, first + n × spacing is 11 + 37 × 5 = 196, which
  // still exists; one more step, 201, would lie past the last index, 199.
  EXPECT_LE(first + n * ws.Fit.DataSpacing, ws.Scan.Count - 1);
  EXPECT_EQ(n, (199 - 11) / 5);
}

// ---- the command ----

struct CommandFixture : ::testing::Test {
  TempDir dir;
  Workspace ws;
  ScriptedPlatform platform;
  void SetUp() override {
    // StartDir receives lastfit.fit and the scan's own directory its fit file; both point into the
    // temporary directory.
    ws.Settings.StartDir = dir.Path();
    ws.Scan.Dir = dir.Path();
    ws.Scan.Stem = "synthetic";
    ws.Scan.Path = dir.File("synthetic.xy");
  }
};

TEST_F(CommandFixture, NoPeaksOnlyComplains) {
  synthetic::Load(ws, synthetic::OneSplitPeak(), 1);
  // Scan and range stay loaded, so the missing peaks alone stop the command. It must stop before
  // oreval.tmp is created and leave the menus usable.
  ws.Fit.PeakCount = 0;
  CMStartFit(ws, platform, {dir.Path()});
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "No peaks selected!\nUse <F9> and try again!");
  EXPECT_EQ(platform.Messages[0].Caption, "Error");
  EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Stop);
  EXPECT_TRUE(platform.Messages[0].SystemModal);
  EXPECT_FALSE(FileExists(dir.File("oreval.tmp")));
  EXPECT_TRUE(platform.MenusEnabled);
}

TEST_F(CommandFixture, ZeroWidthAbandonsWithBothMessages) {
  synthetic::Load(ws, synthetic::OneSplitPeak(), 1);
  ws.Fit.Peaks[0].WhmLeft = 0;
  ws.Fit.Peaks[0].RefineExpoRight = false;
  const TPeak before = ws.Fit.Peaks[0];
  CMStartFit(ws, platform, {dir.Path()});
  ASSERT_EQ(platform.Messages.size(), 2u);
  EXPECT_EQ(platform.Messages[0].Caption, "ERROR!");
  EXPECT_EQ(platform.Messages[1].Text,
            "One of the parameters is probably zero, negative or out of range.\nCheck the starting model! Use "
            "\u00b4edit peaks\u00b4 to correct!\n\nCause: a width or exponent of the starting model is zero or out "
            "of range.");
  EXPECT_EQ(platform.Messages[1].Caption, "Recommendation");
  EXPECT_EQ(platform.Messages[1].Icon, TMsgIcon::Stop);
  EXPECT_EQ(ws.Fit.Peaks[0], before);
  EXPECT_TRUE(platform.MenusEnabled);
  EXPECT_FALSE(FileExists(dir.File("oreval.tmp")));
  EXPECT_EQ(ws.State.FitShown, 0);
}

TEST_F(CommandFixture, RepeatRunsAgainFromTheRefinedParameters) {
  synthetic::Load(ws, synthetic::OneSplitPeak(), 1);
  // Answers are taken in order: Yes starts a second run, No ends the command.
  platform.MessageAnswers = {TMsgResult::Yes, TMsgResult::No};
  TRecorder recorder;
  CMStartFit(ws, platform, {dir.Path()}, &recorder);
  ASSERT_EQ(platform.Messages.size(), 2u);
  EXPECT_EQ(platform.Messages[0].Text, "Fit complete!\nShall we try it again with the\nrefined parameters?");
  EXPECT_EQ(platform.Messages[0].Caption, "Complete!");
  EXPECT_EQ(platform.Messages[0].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(recorder.Pass, 2 * kPasses);
  // Each run opens with cleared counters.
  int resets = 0;
  // The condition adds 1 for an update with no iterations and no χ², which marks the opening of a
  // run; two runs give 2.
  for (const auto& [pass, p] : recorder.States) resets += p.TotalIterations == 0 && p.Chisq == 0;
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(ws.State.FitShown, 1);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("Edit, restart fit or load new file!"));
  EXPECT_TRUE(FileExists(dir.File("lastfit.fit")));
}

// Load the sample, set a range and two peaks, press F10, save the result: files as the user gets them.
TEST(FitCommand, WholeCommandOnTheSample) {
  TempDir dir;
  Workspace ws;
  ScriptedPlatform platform;
  ASSERT_TRUE(LoadTwoPeakSampleWithPicks(ws, platform, dir));

  TCommandMap commands;
  commands.Add(cmd::kStartFit, {[&] { CMStartFit(ws, platform); }});
  commands.Add(cmd::kSaveResults, {[&] { CMSaveFitResult(ws, platform); }});
  platform.MessageAnswers = {TMsgResult::No};
  const std::string oldDir = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());  // "oreval.tmp" goes to the working directory
  ASSERT_EQ(commands.Dispatch(CommandForFunctionKey(10)), TDispatchResult::Ran);
  std::filesystem::current_path(oldDir);
  ASSERT_EQ(commands.Dispatch(CommandForFunctionKey(12)), TDispatchResult::Ran);

  ASSERT_EQ(platform.Messages.size(), 1u) << platform.Messages.back().Text;
  EXPECT_NEAR(ws.Fit.Peaks[0].Position, 38.40, 0.01);
  EXPECT_NEAR(ws.Fit.Peaks[1].Position, 44.60, 0.01);
  EXPECT_GT(ws.Fit.Results.Reliability, 90);

  std::string expected;
  for (int j = 0; j < 2; ++j) {
    const TPeak& p = ws.Fit.Peaks[j];
    char line[400];
    std::snprintf(line, sizeof line, "demo_two_peaks\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\n",
                  double(p.Position), double(p.Fwhm), double(p.IntBreadth), double(p.Intensity), double(p.Area),
                  double(p.WhmLeft), double(p.WhmRight), double(p.BetaLeft), double(p.BetaRight), double(p.ExpoLeft),
                  double(p.ExpoRight), double(ws.Fit.Results.Reliability));
    expected += line;
  }
  const auto tmp = ReadWholeFile(dir.File("oreval.tmp"));
  const auto dat = ReadWholeFile(dir.File("oreval.dat"));
  ASSERT_TRUE(tmp && dat);
  EXPECT_EQ(std::string(tmp->begin(), tmp->end()), expected);
  EXPECT_EQ(std::string(dat->begin(), dat->end()), expected);
  EXPECT_TRUE(FileExists(dir.File("demo_two_peaks.fit")));
  EXPECT_TRUE(platform.MenusEnabled);
}

TEST(FitState, DialogTexts) {
  // With zero iterations the count, reliability and χ² stay blank and the state reads as
  // preparing.
  EXPECT_EQ(FitStateTexts({0, 0, 0, 0}),
            (std::array<std::string, 6>{"", "preparing, please wait!", "", "", "  0", "0.000"}));
  // The last text is the gain in χ²: 1300.6 − 1234.4 = 66.200. A gain means success; with equal
  // values, as in the third case, the step counts as failed. Reliability 97.256 is shown as 97.26.
  EXPECT_EQ(FitStateTexts({7, 1234.4f, 1300.6f, 97.256f}),
            (std::array<std::string, 6>{"  7", "success!", " 97.26", "1234", "1301", "66.200"}));
  EXPECT_EQ(FitStateTexts({8, 1234.4f, 1234.4f, 97.256f})[1], "failed!");
}

}  // namespace
}  // namespace oreval
