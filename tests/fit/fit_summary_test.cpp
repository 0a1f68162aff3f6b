// The fit problem and the run's summary: named parameters with flags, ties and limits; stop reasons;
// evaluations; uncertainties against the spread over noise realisations and on noise-free data.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "bench/synthetic_scans.h"
#include "fit/fit_driver.h"
#include "fit/fit_problem.h"
#include "fit/peak_results.h"

namespace oreval {
namespace {

TEST(FitProblem, NamesFlagsTiesAndLimitsOfEveryEntry) {
  Workspace ws;
  synthetic::Load(ws, synthetic::FiveOverlapping(), 1);
  ws.Fit.PeakCount = 2;
  ws.Fit.SameShape = true;
  ws.Fit.Symmetric = true;
  ws.Fit.Peaks[1].RefinePosition = false;
  ws.Fit.BackgroundRefine = {0, 0, 1, 1};
  ws.Settings.MinimumPearsonExponent = 0.9f;
  const TFitProblem problem = BuildFitProblem(ws);
  ASSERT_EQ(problem.Size(), 16);
  EXPECT_EQ(problem.At(PeakParamIndex(1, TPeakParam::Position)).Name, "Position 2");
  EXPECT_FALSE(problem.At(PeakParamIndex(1, TPeakParam::Position)).Refine);
  EXPECT_EQ(problem.At(BackgroundParamIndex(2, 0)).Name, "Background x^3");
  // Symmetric: the right half follows the left; same shape: every shape follows the first peak's.
  EXPECT_EQ(problem.SourceOf(PeakParamIndex(1, TPeakParam::KRight)), PeakParamIndex(0, TPeakParam::KLeft));
  EXPECT_EQ(problem.SourceOf(PeakParamIndex(1, TPeakParam::ExpoLeft)), PeakParamIndex(0, TPeakParam::ExpoLeft));
  EXPECT_EQ(problem.SourceOf(PeakParamIndex(0, TPeakParam::ExpoRight)), PeakParamIndex(0, TPeakParam::ExpoLeft));
  EXPECT_EQ(problem.SourceOf(PeakParamIndex(1, TPeakParam::Height)), PeakParamIndex(1, TPeakParam::Height));
  EXPECT_EQ(problem.At(PeakParamIndex(0, TPeakParam::ExpoLeft)).Minimum, 0.9f);
  EXPECT_EQ(problem.At(PeakParamIndex(0, TPeakParam::ExpoLeft)).Maximum, kMaximumExponent);
  EXPECT_EQ(problem.At(PeakParamIndex(0, TPeakParam::KRight)).Minimum, kMinimumRightK);
  // Pass 1 holds the exponents; later passes refine what the flags say.
  const auto pass1 = problem.RefineFlags(1), pass2 = problem.RefineFlags(2);
  EXPECT_EQ(pass1[PeakParamIndex(0, TPeakParam::ExpoLeft)], 0);
  EXPECT_EQ(pass2[PeakParamIndex(0, TPeakParam::ExpoLeft)], 1);
  EXPECT_EQ(pass2[PeakParamIndex(0, TPeakParam::KLeft)], 1);
  EXPECT_EQ(pass2[BackgroundParamIndex(2, 0)], 0);
  EXPECT_EQ(pass2[BackgroundParamIndex(2, 3)], 1);
}

struct TQuiet : TFitReporter {};

TEST(FitSummary, StopReasonsAndCounts) {
  TQuiet quiet;
  {
    Workspace ws;
    synthetic::Load(ws, synthetic::OneSplitPeak(), 2);
    ws.Settings.MaxTotalIterations = 400;
    const TFitRunResult r = RunFit(ws, quiet, nullptr);
    ASSERT_EQ(r.Status, TFitStatus::Completed);
    EXPECT_EQ(r.Summary.StopReason, TStopReason::Converged);
    EXPECT_STREQ(StopReasonText(r.Summary.StopReason), "converged");
    EXPECT_EQ(r.Summary.Iterations, ws.Fit.Results.TotalIterations);
    EXPECT_LT(r.Summary.Iterations, 400);
    EXPECT_EQ(r.Summary.FreeParameters, 8);  // six of the peak, the background's slope and constant
    EXPECT_EQ(r.Summary.FitPoints, FitPointCount(ws));
    EXPECT_EQ(r.Summary.DegreesOfFreedom(), r.Summary.FitPoints - 8);
    // Each pass evaluates its start and the trial of its opening step, then one trial per iteration that
    // passes the limits.
    EXPECT_GE(r.Summary.Evaluations, kPasses);
    EXPECT_LE(r.Summary.Evaluations, 2 * kPasses + r.Summary.Iterations);
    EXPECT_EQ(r.Summary.Chisq, ws.Fit.Results.Chisq);
    EXPECT_GT(r.Summary.Seconds, 0);
  }
  {
    Workspace ws;
    synthetic::Load(ws, synthetic::OneSplitPeak(), 2);
    ws.Settings.MaxTotalIterations = 3;
    ws.Settings.FitUntilConverged = false;
    const TFitRunResult r = RunFit(ws, quiet, nullptr);
    EXPECT_EQ(r.Summary.StopReason, TStopReason::IterationLimit);
    EXPECT_EQ(r.Summary.Iterations, 3);
    // Going on until converged, the budget no longer ends the run: the convergence test does.
    ws.Settings.FitUntilConverged = true;
    const TFitRunResult on = RunFit(ws, quiet, nullptr);
    EXPECT_EQ(on.Summary.StopReason, TStopReason::Converged);
    EXPECT_GT(on.Summary.Iterations, 3);
    EXPECT_LE(on.Summary.Iterations, kContinuedIterationFactor * 3);
  }
  {
    Workspace ws;
    synthetic::Load(ws, synthetic::OneSplitPeak(), 2);
    ws.Settings.Iterations = 0;  // only the five initialising calls, each with its start and one trial
    const TFitRunResult r = RunFit(ws, quiet, nullptr);
    EXPECT_EQ(r.Summary.Iterations, 0);
    EXPECT_GE(r.Summary.Evaluations, kPasses);
    EXPECT_LE(r.Summary.Evaluations, 2 * kPasses);
  }
  {
    // The progress callback asks for the stop after the second iteration.
    Workspace ws;
    synthetic::Load(ws, synthetic::OneSplitPeak(), 2);
    TFitOptions options = FitOptionsOf(ws);
    int calls = 0;
    options.Progress = [&](const TFitProgress& p) {
      ++calls;
      return p.TotalIterations >= 2;
    };
    const TFitRunResult r = RunFit(ws, options, quiet, nullptr);
    EXPECT_EQ(r.Summary.StopReason, TStopReason::StoppedByUser);
    EXPECT_EQ(r.Summary.Iterations, 2);
    EXPECT_EQ(calls, 2);
  }
  {
    // A stop flag set before the run counts, and the run leaves it as it found it.
    Workspace ws;
    synthetic::Load(ws, synthetic::OneSplitPeak(), 2);
    std::atomic<bool> stop{true};
    const TFitRunResult r = RunFit(ws, quiet, &stop);
    EXPECT_EQ(r.Summary.StopReason, TStopReason::StoppedByUser);
    EXPECT_EQ(r.Summary.Iterations, 0);
    EXPECT_TRUE(stop.load());
  }
  {
    Workspace ws;
    synthetic::Load(ws, synthetic::OneSplitPeak(), 2);
    ws.Fit.Peaks[0].WhmLeft = 0;
    const TFitRunResult r = RunFit(ws, quiet, nullptr);
    EXPECT_EQ(r.Status, TFitStatus::ArithmeticFault);
    EXPECT_EQ(r.Summary.StopReason, TStopReason::Fault);
    EXPECT_STREQ(StopReasonText(r.Summary.StopReason), "fault");
  }
}

// Noise-free data: the model reproduces them, so every uncertainty vanishes next to its value. The counts are
// taken at the stored (32-bit) angles, the angles the fit sees.
TEST(FitSummary, NoiseFreeScanHasNegligibleUncertainties) {
  for (const synthetic::TCase& c : {synthetic::OneSplitPeak(), synthetic::FiveOverlapping()}) {
    SCOPED_TRACE(c.Name);
    Workspace ws;
    synthetic::Load(ws, c, 0);
    for (int i = 0; i < ws.Scan.Count; ++i)
      ws.Scan.Intensities[static_cast<std::size_t>(i)] =
          static_cast<float>(synthetic::TrueIntensity(c, ws.Scan.Angles[static_cast<std::size_t>(i)]));
    ws.Settings.MaxTotalIterations = 200;
    TQuiet quiet;
    TFitSummary summary;
    ASSERT_EQ(FitHeadless(ws, quiet, nullptr, &summary), TFitStatus::Completed);
    int refined = 0;
    for (int i = 1; i < static_cast<int>(summary.Sigma.size()); ++i) {
      if (std::isnan(summary.Sigma[static_cast<std::size_t>(i)])) continue;
      ++refined;
      EXPECT_LT(summary.Sigma[static_cast<std::size_t>(i)],
                1e-6 * std::fabs(ws.Fit.Params[static_cast<std::size_t>(i)]))
          << "entry " << i;
    }
    EXPECT_EQ(refined, summary.FreeParameters);
    for (int j = 0; j < ws.Fit.PeakCount; ++j) {
      const TPeakUncertainty u = PeakUncertaintyOf(ws, j);
      const TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
      for (const auto& [sigma, value] : {std::pair{u.Position, p.Position},
                                         {u.WhmLeft, p.WhmLeft},
                                         {u.WhmRight, p.WhmRight},
                                         {u.Fwhm, p.Fwhm},
                                         {u.Area, p.Area},
                                         {u.IntBreadth, p.IntBreadth}})
        EXPECT_LT(sigma, 1e-6 * value) << "peak " << j;
    }
  }
}

// With Poisson counts the reported σ must describe how far the fitted values scatter from one measurement
// to the next: compare it with the spread over 200 noise realisations of the same peak.
TEST(FitSummary, UncertaintiesAgreeWithTheSpreadOverNoiseRealisations) {
  constexpr int kRealisations = 200;
  const synthetic::TCase c = synthetic::OneSplitPeak();
  struct TStats {
    double Sum = 0, SumSquares = 0, SigmaSum = 0;
    void Add(double value, double sigma) {
      Sum += value;
      SumSquares += value * value;
      SigmaSum += sigma;
    }
    double Spread() const {
      const double mean = Sum / kRealisations;
      return std::sqrt((SumSquares - kRealisations * mean * mean) / (kRealisations - 1));
    }
    double MeanSigma() const { return SigmaSum / kRealisations; }
  };
  TStats position, whmLeft, whmRight, area;
  for (int seed = 1; seed <= kRealisations; ++seed) {
    Workspace ws;
    synthetic::Load(ws, c, static_cast<unsigned>(seed));
    ws.Settings.MaxTotalIterations = 200;
    TQuiet quiet;
    ASSERT_EQ(FitHeadless(ws, quiet), TFitStatus::Completed);
    const TPeakUncertainty u = PeakUncertaintyOf(ws, 0);
    const TPeak& p = ws.Fit.Peaks[0];
    position.Add(p.Position, u.Position);
    whmLeft.Add(p.WhmLeft, u.WhmLeft);
    whmRight.Add(p.WhmRight, u.WhmRight);
    area.Add(p.Area, u.Area);
  }
  for (const auto& [name, s] : {std::pair{"position", position},
                                {"left half width", whmLeft},
                                {"right half width", whmRight},
                                {"area", area}}) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(s.MeanSigma(), s.Spread(), 0.1 * s.Spread());
  }
}

TEST(FitSummary, UncertaintiesFollowTheFitAndNotEditedValues) {
  Workspace ws;
  synthetic::Load(ws, synthetic::FiveOverlapping(), 3);
  ws.Fit.Peaks[1].RefinePosition = false;
  TQuiet quiet;
  ASSERT_EQ(FitHeadless(ws, quiet), TFitStatus::Completed);
  EXPECT_TRUE(std::isnan(PeakUncertaintyOf(ws, 1).Position)) << "held";
  EXPECT_GT(PeakUncertaintyOf(ws, 1).Intensity, 0);
  EXPECT_GT(PeakUncertaintyOf(ws, 0).Position, 0);
  EXPECT_TRUE(std::isnan(PeakUncertaintyOf(ws, 5).Position)) << "no such peak";
  // The values are edited (the editor rebuilds Params): the last fit's uncertainties no longer apply.
  ws.Fit.Peaks[0].WhmLeft *= 1.1f;
  PeaksToParams(ws);
  EXPECT_TRUE(std::isnan(PeakUncertaintyOf(ws, 0).Position));
}

TEST(FitSummary, UncertaintyTexts) {
  EXPECT_EQ(UncertaintyText(0.000423), "0.00042");
  EXPECT_EQ(UncertaintyText(1.234), "1.2");
  EXPECT_EQ(UncertaintyText(123.4), "123");
  EXPECT_EQ(UncertaintyText(NAN), "");
}

}  // namespace
}  // namespace oreval
