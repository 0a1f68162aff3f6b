// Fits from clicks: they never crash, always end with a stop reason and finite parameters, and one call reaches
// the minimum a continued fit reaches; the fit file keeps how the fit ended.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "bench/synthetic_scans.h"
#include "core/file_io.h"
#include "fit/fit_driver.h"
#include "fit/fit_file.h"
#include "fit/fit_problem.h"
#include "fit/peak_results.h"
#include "fit/peak_start.h"
#include "fit/profile_model.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

double SplitPearson7(double x, double height, double wl, double wr, double ml, double mr) {
  const double w = x < 0 ? wl : wr, m = x < 0 ? ml : mr;
  return height / std::pow(1 + (std::pow(2.0, 1 / m) - 1) * x * x / (w * w), m);
}

// A scan from first in steps of step with the intensities of y, the range lo..hi, and one click per angle.
void LoadClicked(Workspace& ws, double first, double step, int count, const std::function<double(double)>& y, double lo,
                 double hi, const std::vector<double>& clicks) {
  ws.Scan.Count = count;
  for (int i = 0; i < count; ++i) {
    const double x = first + step * i;
    ws.Scan.Angles[static_cast<std::size_t>(i)] = static_cast<float>(x);
    ws.Scan.Intensities[static_cast<std::size_t>(i)] = static_cast<float>(y(x));
  }
  ws.Scan.FirstAngle = ws.Scan.Angles[0];
  ws.Scan.LastAngle = ws.Scan.Angles[static_cast<std::size_t>(count - 1)];
  ws.Scan.Step = static_cast<float>(step);
  ws.State.NoData = false;
  ws.State.DispXMin = ws.Scan.FirstAngle;
  ws.State.DispXMax = ws.Scan.LastAngle;
  ws.Fit.FitLow = static_cast<float>(lo);
  ws.Fit.FitHigh = static_cast<float>(hi);
  ws.Fit.NoRange = false;
  ws.Fit.PeakCount = 0;
  for (double c : clicks) AddPickedPeak(ws, c);
}

bool ParamsFinite(const Workspace& ws) {
  for (float v : ws.Fit.Params)
    if (!std::isfinite(v)) return false;
  return true;
}

// Noise-free single peaks whose tails are exact zeros (a simulated pattern, or data clipped after background
// stripping), heights, widths and exponents over the ranges users meet, the click a little off the top.
TEST(FitFromClicks, ExactZeroTailsNeverCrashAndAlwaysEndWithAReason) {
  std::mt19937 rng(20270102);
  std::uniform_real_distribution<double> unit(0, 1);
  TFitReporter quiet;
  int faults = 0;
  for (int n = 0; n < 200; ++n) {
    const double height = std::pow(10.0, 1 + 4 * unit(rng)), m = 1 + 9 * unit(rng);
    const double w = 0.02 + 0.28 * unit(rng), centre = 38.3, click = centre + (unit(rng) - 0.5) * w;
    SCOPED_TRACE(::testing::Message() << "height " << height << " width " << w << " exponent " << m);
    Workspace ws;
    for (const TWeighting weighting : {TWeighting::Poisson, TWeighting::Counts, TWeighting::Unit}) {
      ws = Workspace();
      ws.Settings.Weighting = weighting;
      LoadClicked(ws, 34, 0.01, 801,
                  [&](double x) {
                    const double v = SplitPearson7(x - centre, height, w, w, m, m);
                    return v < 1e-3 * height ? 0.0 : v;
                  },
                  34.3, 42.3, {click});
      TFitSummary summary;
      const TFitStatus status = FitHeadless(ws, quiet, nullptr, &summary);
      ASSERT_TRUE(status == TFitStatus::Completed || status == TFitStatus::ArithmeticFault);
      if (status == TFitStatus::ArithmeticFault) {
        ++faults;
        EXPECT_EQ(summary.StopReason, TStopReason::Fault);
        EXPECT_FALSE(summary.FaultCause.empty());
      } else {
        EXPECT_TRUE(std::isfinite(summary.Chisq));
        EXPECT_NE(summary.StopReason, TStopReason::Fault);
      }
      EXPECT_TRUE(ParamsFinite(ws));
    }
  }
  EXPECT_LT(faults, 6) << "a fault is the exception, not the rule";
}

// One call from clicks at the true positions ends within 0.1 % of the χ² three further calls reach.
TEST(FitFromClicks, OneCallReachesTheMinimumOfAContinuedFit) {
  struct TCase {
    const char* Name;
    std::function<void(Workspace&)> Load;
  };
  const TCase cases[] = {
      {"broad exact Lorentzian at 117 degrees, FWHM 1.2",
       [](Workspace& ws) {
         LoadClicked(ws, 108, 0.02, 901, [](double x) { return 20 + SplitPearson7(x - 117, 8000, 0.6, 0.6, 1, 1); },
                     110, 124, {117});
       }},
      {"low counts, mostly zeros",
       [](Workspace& ws) {
         std::mt19937 rng(7);
         LoadClicked(ws, 26, 0.01, 501,
                     [&](double x) {
                       const double mean = 0.3 + SplitPearson7(x - 28.44, 6, 0.06, 0.08, 2, 1.2);
                       return static_cast<double>(std::poisson_distribution<int>(mean)(rng));
                     },
                     26.5, 30.5, {28.44});
       }},
      {"five overlapping peaks clicked at their tops",
       [](Workspace& ws) {
         const synthetic::TCase c = synthetic::FiveOverlapping();
         std::vector<double> clicks;
         for (const auto& p : c.Peaks) clicks.push_back(p.Position);
         std::mt19937 rng(11);
         LoadClicked(
             ws, c.First, c.Step, c.Count,
             [&](double x) {
               return static_cast<double>(std::poisson_distribution<long>(synthetic::TrueIntensity(c, x))(rng));
             },
             c.First + 0.1, c.First + c.Step * (c.Count - 2), clicks);
       }},
  };
  TFitReporter quiet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Workspace ws;
    c.Load(ws);
    TFitSummary one;
    ASSERT_EQ(FitHeadless(ws, quiet, nullptr, &one), TFitStatus::Completed);
    EXPECT_EQ(one.StopReason, TStopReason::Converged);
    double continued = one.Chisq;
    for (int again = 0; again < 3; ++again) {
      TFitSummary more;
      ASSERT_EQ(FitHeadless(ws, quiet, nullptr, &more), TFitStatus::Completed);
      continued = std::min(continued, more.Chisq);
    }
    EXPECT_LE(one.Chisq, continued * 1.001) << "one call " << one.Chisq << ", continued " << continued;
  }
}

TEST(FitWeighting, EachWeightingGivesItsSigma) {
  struct TCase {
    TWeighting Weighting;
    float Y, Sigma;
  };
  const TCase cases[] = {
      {TWeighting::Poisson, 0, std::sqrt(0.001f)},
      {TWeighting::Poisson, 100, std::sqrt(100.001f)},
      {TWeighting::Counts, 0, 1},
      {TWeighting::Counts, 0.25f, 1},
      {TWeighting::Counts, 100, 10},
      {TWeighting::Unit, 12345, 1},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(PointSigma(c.Y, c.Weighting), c.Sigma) << WeightingName(c.Weighting);
  for (const char* name : {"poisson", "Counts", "UNIT"}) EXPECT_TRUE(WeightingFromName(name)) << name;
  EXPECT_FALSE(WeightingFromName("chi"));
}

// The fit file keeps the ending, the figures and the uncertainties; a file without them still reads, and the
// bytes an older reader reads are those it always read.
TEST(FitFileEnding, ARestoredFitKeepsHowItEndedAndItsUncertainties) {
  testing::TempDir dir;
  Workspace ws;
  synthetic::Load(ws, synthetic::OneSplitPeak(), 3);
  ws.Settings.StartDir = dir.Path();
  ws.Scan.Dir = dir.Path();
  ws.Scan.Stem = "peak";
  ws.Scan.Ext = ".xy";
  ws.Scan.Path = dir.File("peak.xy");
  ws.Settings.Weighting = TWeighting::Counts;
  TFitReporter quiet;
  ASSERT_EQ(FitHeadless(ws, quiet), TFitStatus::Completed);
  ASSERT_TRUE(ws.Fit.Results.Ending.Known);
  const TPeakUncertainty sigma = PeakUncertaintyOf(ws, 0);
  ASSERT_TRUE(std::isfinite(sigma.Fwhm));
  const std::vector<uint8_t> bytes = EncodeFitFile(ws);
  Workspace plain = ws;
  plain.Fit.Results.Ending = {};
  const std::vector<uint8_t> old = EncodeFitFile(plain);
  ASSERT_GT(bytes.size(), old.size());
  EXPECT_TRUE(std::equal(old.begin(), old.end(), bytes.begin())) << "the trailer only follows the points";
  ASSERT_FALSE(SaveFitFileBesideScan(ws).empty());

  testing::ScriptedPlatform platform;
  Workspace back;
  ASSERT_EQ(LoadFitFile(back, platform, dir.File("peak.fit")), TFitLoadResult::Restored);
  EXPECT_TRUE(back.Fit.Results.Ending.Known);
  EXPECT_EQ(back.Fit.Results.Ending.StopReason, ws.Fit.Results.Ending.StopReason);
  EXPECT_EQ(back.Fit.Results.Ending.Weighting, TWeighting::Counts);
  EXPECT_EQ(back.Fit.Results.Reliability, ws.Fit.Results.Reliability);
  EXPECT_EQ(back.Fit.Results.Chisq, ws.Fit.Results.Chisq);
  EXPECT_EQ(back.Fit.Results.TotalIterations, ws.Fit.Results.TotalIterations);
  EXPECT_EQ(PeakUncertaintyOf(back, 0).Fwhm, sigma.Fwhm);

  // Edited after the fit and saved: the figures stay, the uncertainties of the old parameters do not.
  ws.Fit.Peaks[0].WhmLeft *= 1.5f;
  PeaksToParams(ws);
  ASSERT_FALSE(SaveFitFileBesideScan(ws).empty());
  Workspace edited;
  ASSERT_EQ(LoadFitFile(edited, platform, dir.File("peak.fit")), TFitLoadResult::Restored);
  EXPECT_TRUE(edited.Fit.Results.Ending.Known);
  EXPECT_TRUE(std::isnan(PeakUncertaintyOf(edited, 0).Fwhm));

  // An old file, and a damaged trailer: the fit loads, its ending unknown and its figures cleared.
  for (const std::vector<uint8_t>& file : {old, std::vector<uint8_t>(bytes.begin(), bytes.end() - 9)}) {
    ASSERT_TRUE(WriteFileAtomically(dir.File("other.fit"), file));
    Workspace w;
    w.Fit.Results.Reliability = 50;
    ASSERT_EQ(LoadFitFile(w, platform, dir.File("other.fit")), TFitLoadResult::Restored);
    EXPECT_FALSE(w.Fit.Results.Ending.Known);
    EXPECT_EQ(w.Fit.Results.Reliability, 0);
    EXPECT_TRUE(std::isnan(PeakUncertaintyOf(w, 0).Fwhm));
  }
}

}  // namespace
}  // namespace oreval
