// Axis scales and the "adjust display" command.
#include "display/scales.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/display/plot_scan.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::MakeScan;
using testing::ScriptedPlatform;

// One range is applied to both axes, yet the expected steps differ: the x steps here are powers of
// two, the y steps are not.
struct TTickCase {
  float Lo, Hi;
  float XStep;  // as an angle range
  float YStep;  // as a count range
};

TEST(ComputeAxisScales, TickStepsFollowTheRange) {
  const TTickCase cases[] = {
      {0, 13, 2, 2},         {20, 120, 20, 20}, {0, 1000, 200, 200}, {0, 3000, 500, 500},
      {0, 5000, 1000, 1000}, {10, 20, 2, 2},    {10, 15, 1, 1},      {2, 15, 2, 2},
  };
  for (const auto& c : cases) {
    Workspace ws;
    ws.State.DispXMin = ws.State.DispYMin = c.Lo;
    ws.State.DispXMax = ws.State.DispYMax = c.Hi;
    ComputeAxisScales(ws);
    SCOPED_TRACE(::testing::Message() << c.Lo << ".." << c.Hi);
    EXPECT_EQ(ws.State.XTickStep, c.XStep);
    EXPECT_EQ(ws.State.YTickStep, c.YStep);
    EXPECT_FLOAT_EQ(ws.State.XScale, 580 / (c.Hi - c.Lo));
    EXPECT_FLOAT_EQ(ws.State.YScale, 358 / (c.Hi - c.Lo));
  }
}

TEST(ComputeAxisScales, UnusableRangesAreMadeUsable) {
  const float nan = std::nanf("");
  // Empty, reversed and NaN ranges. The pair at 1e6 matters because floats there are 0.0625 apart,
  // so a very small widening would be rounded away.
  const float cases[][2] = {{5, 5}, {0, 0}, {15, 2}, {nan, 3}, {1e6f, 1e6f}};
  for (const auto& c : cases) {
    Workspace ws;
    ws.State.DispXMin = ws.State.DispYMin = c[0];
    ws.State.DispXMax = ws.State.DispYMax = c[1];
    ComputeAxisScales(ws);
    SCOPED_TRACE(::testing::Message() << c[0] << ".." << c[1]);
    // Also catches a NaN left in a limit, since comparisons with NaN are false.
    EXPECT_LT(ws.State.DispXMin, ws.State.DispXMax);
    EXPECT_LT(ws.State.DispYMin, ws.State.DispYMax);
    for (float v : {ws.State.XScale, ws.State.YScale, ws.State.XTickStep, ws.State.YTickStep}) {
      EXPECT_TRUE(std::isfinite(v));
      EXPECT_GT(v, 0);
    }
  }
}

TEST(CMAdjustDisplay, WithoutDataOnlyComplains) {
  Workspace ws;
  ScriptedPlatform platform;
  CMAdjustDisplay(ws, platform);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "No data loaded!\nUse <F5> and try again!");
  EXPECT_EQ(platform.Messages[0].Caption, "Error");
  // The test sets no range, so 2 and 1000 are the workspace's initial values, which the refused
  // command must leave alone.
  EXPECT_EQ(ws.State.DispXMin, 2);
  EXPECT_EQ(ws.State.DispYMax, 1000);
  EXPECT_EQ(platform.Repaints, 0);
}

TEST(CMAdjustDisplay, RangeIgnoresTheFirstThreeAndLastFourEntries) {
  Workspace ws;
  ScriptedPlatform platform;
  MakeScan(ws, 100, 10, 0.1f, [](double a) { return 100 + a; });
  // Outliers just outside the entries that count, 3 to 96. The intensities rise with the angle, so
  // the expected minimum is entry 3 (110.3) and the maximum entry 96 (119.6).
  ws.Scan.Intensities[2] = 1e6f;
  ws.Scan.Intensities[97] = -50;
  ws.State.DispXMin = 12;  // a zoom
  ws.State.DispXMax = 13;
  CMAdjustDisplay(ws, platform);
  EXPECT_FLOAT_EQ(ws.State.DispYMin, ws.Scan.Intensities[3]);
  EXPECT_FLOAT_EQ(ws.State.DispYMax, ws.Scan.Intensities[96]);
  // The zoom to 12..13 is undone; the whole scan is shown again.
  EXPECT_EQ(ws.State.DispXMin, ws.Scan.FirstAngle);
  EXPECT_EQ(ws.State.DispXMax, ws.Scan.LastAngle);
  EXPECT_FLOAT_EQ(ws.State.YScale, 358 / (ws.State.DispYMax - ws.State.DispYMin));
  EXPECT_GE(platform.Repaints, 1);
}

// The cap changes the scan data itself, not just the display. The peak of 200000 is twice the cap,
// so everything is halved: 400 becomes 200, the new minimum.
TEST(CMAdjustDisplay, CountRateCapHalvesEveryIntensity) {
  Workspace ws;
  ScriptedPlatform platform;
  ws.Settings.MaxCountRate = 100000;
  MakeScan(ws, 50, 10, 0.1f, [](double a) { return a < 12 ? 400 : 1000; });
  ws.Scan.Intensities[20] = 200000;
  // Entry 0 takes no part in finding the range but must still be scaled, or the curve would no
  // longer fit together.
  ws.Scan.Intensities[0] = 7000;
  ws.Scan.Intensities[50] = 900;  // entry Count is scaled too
  CMAdjustDisplay(ws, platform);
  EXPECT_FLOAT_EQ(ws.State.DispYMax, 100000);
  EXPECT_FLOAT_EQ(ws.State.DispYMin, 200);
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[20], 100000);
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[0], 3500);
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[49], 500);
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[50], 450);
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[51], 0);
}

TEST(CMAdjustDisplay, TinyFlatOrOddScansKeepFiniteScales) {
  struct TCase {
    const char* Name;
    int Count;
    float Value;
    float MaxCountRate;
  };
  // With five points, leaving out the ends leaves no entry to take a range from. A flat scan has
  // equal minimum and maximum, and a single point has equal first and last angles. A MaxCountRate
  // of 0 means no limit, so 5e6 must stay unscaled.
  const TCase cases[] = {
      {"five points", 5, 100, 3e6f},
      {"flat", 40, 250, 3e6f},
      {"one point", 1, 9, 3e6f},
      {"no cap", 40, 5e6f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Workspace ws;
    ScriptedPlatform platform;
    ws.Settings.MaxCountRate = c.MaxCountRate;
    MakeScan(ws, c.Count, 10, 0.1f, [&](double) { return c.Value; });
    CMAdjustDisplay(ws, platform);
    EXPECT_LT(ws.State.DispYMin, ws.State.DispYMax);
    // The range has to contain the value as well as have some height, so a flat curve stays
    // visible.
    EXPECT_LE(ws.State.DispYMin, c.Value);
    EXPECT_GE(ws.State.DispYMax, c.Value);
    EXPECT_LT(ws.State.DispXMin, ws.State.DispXMax);
    EXPECT_TRUE(std::isfinite(ws.State.XScale) && std::isfinite(ws.State.YScale));
  }
}

}  // namespace
}  // namespace oreval
