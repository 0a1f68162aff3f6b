// Peak results: breadths of the three profile types, the conversion's fault, the clipboard table and the
// result file, byte for byte.
#include "fit/peak_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/arith_fault.h"
#include "core/file_io.h"
#include "fit/profile_model.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Checks the conversion from fit parameters back to peak quantities, and the two text reports
// built from the peak table. The conversion tests run through OnePeak, which goes from peak to
// parameters and back, so what they read has passed both directions. The report tests skip the
// conversion: Reported writes the table directly, and the same numbers go to the clipboard text
// and to the file. The two reports differ in column order, number format and line ends.
constexpr double kPi = std::numbers::pi;

// One peak of height 1000 at 30° with the given half widths and exponents, converted both ways.
Workspace OnePeak(double wL, double mL, double wR, double mR) {
  Workspace ws;
  ws.Fit.PeakCount = 1;
  TPeak& p = ws.Fit.Peaks[0];
  p.Intensity = 1000;
  p.Position = 30;
  p.WhmLeft = static_cast<float>(wL);
  p.ExpoLeft = static_cast<float>(mL);
  p.WhmRight = static_cast<float>(wR);
  p.ExpoRight = static_cast<float>(mR);
  PeaksToParams(ws);
  ParamsToPeaks(ws);
  return ws;
}

TEST(ParamsToPeaks, BreadthsOfTheThreeProfileTypes) {
  // With m = 1 and w = 0.05, k = 1/0.0025 = 400, so one half contributes
  // 0.5·sqrt(π/400)·Γ(0.5)/Γ(1) = π·0.025. Both halves add to the integral breadth, and the area
  // is height times that breadth, about 157.08.
  const TPeak cauchy = OnePeak(0.05, 1, 0.05, 1).Fit.Peaks[0];
  EXPECT_NEAR(cauchy.Fwhm, 0.1, 1e-6);
  EXPECT_NEAR(cauchy.BetaLeft, kPi * 0.025, 1e-6);
  EXPECT_NEAR(cauchy.BetaRight, kPi * 0.025, 1e-6);
  EXPECT_NEAR(cauchy.IntBreadth, kPi * 0.05, 1e-6);
  EXPECT_NEAR(cauchy.Area, 1000 * kPi * 0.05, 1e-3);

  // Gauss is Pearson VII with m = 10: about 1.087·w per half, not the true Gaussian's 1.064·w.
  const TPeak gauss = OnePeak(0.1, 10, 0.1, 10).Fit.Peaks[0];
  const double k = (std::pow(2.0, 0.1) - 1) / 0.01;
  EXPECT_NEAR(gauss.BetaLeft, 0.5 * std::sqrt(kPi / k) * std::tgamma(9.5) / std::tgamma(10), 1e-6);
  EXPECT_NEAR(gauss.BetaLeft / 0.1, 1.087, 1e-3);

  // Unequal halves show that each side uses its own width and exponent: the left breadth comes
  // from w = 0.1, m = 2 alone, and Fwhm is the sum 0.1 + 0.2 of the half widths.
  const TPeak split = OnePeak(0.1, 2, 0.2, 1.5).Fit.Peaks[0];
  const double kL = (std::sqrt(2.0) - 1) / 0.01;
  EXPECT_NEAR(split.BetaLeft, 0.5 * std::sqrt(kPi / kL) * std::tgamma(1.5) / std::tgamma(2), 1e-6);
  EXPECT_NEAR(split.BetaLeft, 0.122, 1e-3);
  EXPECT_NEAR(split.WhmLeft, 0.1, 1e-6);
  EXPECT_NEAR(split.WhmRight, 0.2, 1e-6);
  EXPECT_NEAR(split.Fwhm, 0.3, 1e-6);
  EXPECT_EQ(split.ExpoRight, 1.5f);
}

TEST(ParamsToPeaks, ExponentOfOneHalfIsAFaultAndLeavesThePeakTable) {
  Workspace ws = OnePeak(0.1, 2, 0.1, 2);
  const TPeak before = ws.Fit.Peaks[0];
  // Entry 6 is the right exponent; the breadth needs Γ(m − 0.5), which has a pole at m = 0.5. The
  // position in entry 2 is moved to 31 as well, so a conversion that stored the position before
  // failing would show up in the comparison with the old peak.
  ws.Fit.Params[6] = 0.5f;
  ws.Fit.Params[2] = 31;
  // Flags left by the setup's own conversions must not count towards the fault expected here.
  ClearFloatingPointFlags();
  EXPECT_THROW(ParamsToPeaks(ws), ArithmeticFault);
  EXPECT_EQ(ws.Fit.Peaks[0], before);
}

// Two peaks with round values for the text reports.
Workspace Reported() {
  Workspace ws;
  ws.Scan.Stem = "lostname";
  ws.Fit.PeakCount = 2;
  const float v[2][11] = {{38.4021f, 4210.6f, 1234.49f, 0.2401f, 0.3012f, 1.6f, 1.4f, 0.11f, 0.13f, 0.14f, 0.16f},
                          {44.6f, 2100, 600.5f, 0.26f, 0.32f, 1.5f, 1.5f, 0.12f, 0.14f, 0.15f, 0.17f}};
  for (int j = 0; j < 2; ++j) {
    TPeak& p = ws.Fit.Peaks[j];
    p.Position = v[j][0];
    p.Intensity = v[j][1];
    p.Area = v[j][2];
    p.Fwhm = v[j][3];
    p.IntBreadth = v[j][4];
    p.ExpoLeft = v[j][5];
    p.ExpoRight = v[j][6];
    p.WhmLeft = v[j][7];
    p.WhmRight = v[j][8];
    p.BetaLeft = v[j][9];
    p.BetaRight = v[j][10];
  }
  ws.Fit.Results.Reliability = 97.5f;
  return ws;
}

TEST(ResultReports, ClipboardTable) {
  Workspace ws = Reported();
  ScriptedPlatform platform;
  CopyResultsTable(ws, platform);
  ASSERT_EQ(platform.CopiedTexts.size(), 1u);
  EXPECT_EQ(platform.CopiedTexts[0],
            "lostname\r\n"
            "Position\tInt.max\tArea\tFWHM\tIntegral breadth\tExponent,left\tExponent,right\t,FWHMleft\t,FWHMright\t,"
            "Beta, left\tBeta, right"
            "\t\u00b1Position\t\u00b1Int.max\t\u00b1Area\t\u00b1FWHM\t\u00b1Integral breadth\t\u00b1Exponent,left\t"
            "\u00b1Exponent,right\t\u00b1FWHMleft\t\u00b1FWHMright\r\n"
            " 38.402\t   4211\t   1234\t 0.240\t 0.301\t 1.600\t 1.400\t 0.110\t 0.130\t 0.140\t 0.160"
            "\t\t\t\t\t\t\t\t\t\r\n"
            " 44.600\t   2100\t    600\t 0.260\t 0.320\t 1.500\t 1.500\t 0.120\t 0.140\t 0.150\t 0.170"
            "\t\t\t\t\t\t\t\t\t\r\n")
      << "no fit ran: the uncertainty columns stay empty";
  ws.Fit.PeakCount = 0;
  // The stem has 8 characters and its line end fills positions 8 and 9, so a search from 10 starts
  // at the header; the next line end must be the last two characters of the text.
  EXPECT_EQ(ResultsTableText(ws).find("\r\n", 10), ResultsTableText(ws).size() - 2);  // name and header only
}

TEST(ResultReports, ResultFileAppendsOneLinePerPeak) {
  TempDir dir;
  Workspace ws = Reported();
  ws.Scan.Dir = dir.Path();
  ScriptedPlatform platform;
  // The file puts both breadths before the heights and the exponents after the betas, keeps
  // unpadded digits, and repeats the reliability of the whole fit on both lines.
  const std::string line1 =
      "lostname\t38.4021\t0.2401\t0.3012\t4210.6\t1234.49\t0.11\t0.13\t0.14\t0.16\t1.6\t1.4\t97.5\n";
  const std::string line2 = "lostname\t44.6\t0.26\t0.32\t2100\t600.5\t0.12\t0.14\t0.15\t0.17\t1.5\t1.5\t97.5\n";
  EXPECT_TRUE(CMSaveFitResult(ws, platform));
  // The second save must add to the file, not replace it, hence the doubled expectation below.
  EXPECT_TRUE(CMSaveFitResult(ws, platform));
  const auto bytes = ReadWholeFile(dir.File("oreval.dat"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), line1 + line2 + line1 + line2);
  EXPECT_TRUE(platform.Messages.empty());

  ws.Scan.Dir = dir.Path() + "missing/";  // silently nothing
  EXPECT_FALSE(CMSaveFitResult(ws, platform));
  EXPECT_TRUE(platform.Messages.empty());
}

}  // namespace
}  // namespace oreval
