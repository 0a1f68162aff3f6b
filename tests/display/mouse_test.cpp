// Mouse interaction with the scan plot, driven through page positions as the window maps them.
#include "display/mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "fit/peak_start.h"
#include "tests/display/plot_scan.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::Gaussian;
using testing::MakeScan;
using testing::PageXOf;
using testing::ScriptedPlatform;

constexpr const char* kNoData = "No data loaded!\nUse <F5> and try again!";

// 20° to 30° in steps of 0.02° (entries 0 to 500): a sloped background with a peak of 1000 counts at 25°.
class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeScan(ws, 501, 20, 0.02f, [](double a) { return 100 + 10 * (a - 20) + Gaussian(a, 25, 1000, 0.1); });
    ws.Fit.NoRange = true;
    ws.Settings.FitUntilConverged = false;  // these tests pin the traditional start from a click
  }
  void Reset() {
    ws = Workspace();
    platform = ScriptedPlatform();
    SetUp();
  }
  void Click(double angle, double pageY = 600) { LeftButtonDown(ws, platform, {PageXOf(ws, angle), pageY}); }
  void DefineRange(double from, double to) {
    CMRangeByMouse(ws, platform);
    Click(from);
    Click(to);
  }
  const TPeak& Peak(int i) const { return ws.Fit.Peaks[i]; }
  Workspace ws;
  ScriptedPlatform platform;
};

// The command hides the toolbar and waits for the first end. Each click changes the cursor to show
// which step is next, and the second click ends the selection, brings the toolbar back and clears
// the three selection flags.
TEST_F(MouseTest, TwoClicksDefineTheRange) {
  CMRangeByMouse(ws, platform);
  EXPECT_EQ(platform.Cursors.back(), TCursor::Cursor3);
  EXPECT_EQ(platform.WindowRequests.back(), std::make_pair(TChildWindow::Toolbar, TWindowShow::Hide));
  EXPECT_EQ(LeftButtonDown(ws, platform, {PageXOf(ws, 22), 600}), TLeftAction::RangeStarted);
  EXPECT_NEAR(ws.Fit.FitLow, 22, 1e-4);
  EXPECT_EQ(platform.Cursors.back(), TCursor::Cursor4);
  EXPECT_EQ(LeftButtonDown(ws, platform, {PageXOf(ws, 28), 600}), TLeftAction::RangeEnded);
  EXPECT_NEAR(ws.Fit.FitHigh, 28, 1e-4);
  EXPECT_EQ(ws.Fit.NoRange, 0);
  EXPECT_TRUE(platform.Messages.empty());
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("Select peaks to fit!  <F9>"));
  EXPECT_EQ(platform.Cursors.back(), TCursor::Cursor1);
  EXPECT_EQ(platform.WindowRequests.back(), std::make_pair(TChildWindow::Toolbar, TWindowShow::Show));
  EXPECT_FALSE(ws.State.PickingRange || ws.State.RangeFirstPending || ws.State.RangeSecondPending);
}

TEST_F(MouseTest, RangeClicksArePutInOrderAndCheckedAgainstTheScan) {
  struct TCase {
    const char* Name;
    double From, To;
    bool Refused;
  };
  // The lower end must lie strictly inside the scan, so a start exactly on the first angle of 20°
  // is refused.
  const TCase cases[] = {
      {"reversed", 28, 22, false},
      {"reversed beyond the last angle", 30.5, 22, true},
      {"starts left of the scan", 19.5, 25, true},
      {"starts on the first angle", 20, 25, true},
      {"ends beyond the last angle", 22, 30.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    DefineRange(c.From, c.To);
    // The ends are stored in ascending order even when the range is refused. It is NoRange, not
    // the stored angles, that tells whether the range may be used.
    EXPECT_NEAR(ws.Fit.FitLow, std::min(c.From, c.To), 1e-4);
    EXPECT_NEAR(ws.Fit.FitHigh, std::max(c.From, c.To), 1e-4);
    EXPECT_EQ(ws.Fit.NoRange, c.Refused ? 1 : 0);
    ASSERT_EQ(platform.Messages.size(), c.Refused ? 1u : 0u);
    if (c.Refused) {
      EXPECT_EQ(platform.Messages[0].Text, "Fitting Range is larger than the scan!\nTry again! <F8>");
      EXPECT_EQ(platform.Messages[0].Caption, "Error!");
      EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Stop);
    }
  }
}

TEST_F(MouseTest, PeakClicksEstimateProfilesAndTheBackground) {
  DefineRange(22, 28);
  CMSelectPeaks(ws, platform);
  EXPECT_EQ(platform.Cursors.back(), TCursor::Cursor2);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("Select peak no. 1 or press right bn."));

  EXPECT_EQ(LeftButtonDown(ws, platform, {PageXOf(ws, 25), 600}), TLeftAction::PeakAdded);
  EXPECT_EQ(ws.Fit.PeakCount, 1);
  EXPECT_NEAR(Peak(0).Position, 25, 1e-4);
  EXPECT_NEAR(Peak(0).Intensity, 1000, 1);
  // At 0.10° from the top the peak still has 607 counts, at 0.12° it has 487. The search therefore
  // ends 0.12° away, and half of that distance is stored.
  EXPECT_NEAR(Peak(0).WhmLeft, 0.06, 1e-4);   // half maximum at 24.88
  EXPECT_NEAR(Peak(0).WhmRight, 0.08, 1e-6);  // 0.06, raised to the right half's minimum
  EXPECT_EQ(Peak(0).ExpoLeft, 2.0f);
  EXPECT_EQ(Peak(0).ExpoRight, 2.0f);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("Select peak no. 2 or press right bn."));
  EXPECT_EQ(platform.Beeps, 1);

  // The background runs through three entries at each range end: on a slope of 10 counts per degree
  // the inner entries pull it down by 0.4 / 6.
  const double slope = 10 - 0.4 / 6;
  EXPECT_NEAR(ws.Fit.Background[2], slope, 1e-3);
  EXPECT_NEAR(ws.Fit.Background[3], 120 - 22 * slope, 0.01);
  EXPECT_EQ(ws.Fit.Background[0], 0);
  EXPECT_EQ(ws.Fit.Background[1], 0);

  // These values and the cleared flag are planted to show that a further pick estimates the
  // background anew and sets the new peak's refine flags, whatever was there before.
  ws.Fit.Background = {1, 2, 3, 4};
  ws.Fit.Peaks[1].RefineExpoLeft = false;
  Click(26.5);
  EXPECT_EQ(ws.Fit.PeakCount, 2);
  EXPECT_NEAR(ws.Fit.Background[2], slope, 1e-3);
  EXPECT_EQ(ws.Fit.Background[0], 0);
  for (const TPeak& p : {Peak(0), Peak(1)})
    EXPECT_TRUE(p.RefinePosition && p.RefineIntensity && p.RefineWhmLeft && p.RefineWhmRight && p.RefineExpoLeft &&
                p.RefineExpoRight);
}

TEST_F(MouseTest, PeaksPickedUnderProfileOptionsTakeTheirExponentsAndFlags) {
  struct TCase {
    const char* Name;
    int ProfileType;
    bool Symmetric, SameShape;
    float Expo;
    // Refine flags of the first and the second peak: position, height, wL, wR, mL, mR.
    std::array<bool, 6> First, Second;
  };
  // The profile type decides the starting exponent: 2, 1 or 10 for types 1, 2 and 3. Types 2 and 3
  // keep their exponent fixed, so its flags are off. Symmetric switches off the flags of the right
  // side, and same shape those of width and exponent from the second peak on.
  const TCase cases[] = {
      {"Pearson VII", 1, 0, 0, 2, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}},
      {"Cauchy", 2, 0, 0, 1, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}},
      {"Gauss, symmetric", 3, 1, 0, 10, {1, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}},
      {"Pearson VII, same shape", 1, 0, 1, 2, {1, 1, 1, 1, 1, 1}, {1, 1, 0, 0, 0, 0}},
      {"Cauchy, same shape", 2, 0, 1, 1, {1, 1, 1, 1, 0, 0}, {1, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    ws.Fit.ProfileType = c.ProfileType;
    // The options must be set before the clicks, because flags and exponents are assigned when a
    // peak is picked.
    ws.Fit.Symmetric = c.Symmetric;
    ws.Fit.SameShape = c.SameShape;
    DefineRange(22, 28);
    CMSelectPeaks(ws, platform);
    Click(25);
    Click(26.5);
    ASSERT_EQ(ws.Fit.PeakCount, 2);
    for (int j = 0; j < 2; ++j) {
      const TPeak& p = Peak(j);
      EXPECT_EQ(p.ExpoLeft, c.Expo);
      EXPECT_EQ(p.ExpoRight, c.Expo);
      EXPECT_EQ((std::array{p.RefinePosition, p.RefineIntensity, p.RefineWhmLeft, p.RefineWhmRight, p.RefineExpoLeft,
                            p.RefineExpoRight}),
                j == 0 ? c.First : c.Second)
          << "peak " << j + 1;
    }
  }
}

TEST_F(MouseTest, EleventhPeakIsRefused) {
  DefineRange(22, 28);
  CMSelectPeaks(ws, platform);
  // The ten clicks run from 23° to 26.6°, all within the fitting range.
  for (int i = 0; i < 10; ++i) Click(23 + 0.4 * i);
  EXPECT_EQ(ws.Fit.PeakCount, 10);
  const TPeak tenth = Peak(9);
  EXPECT_EQ(LeftButtonDown(ws, platform, {PageXOf(ws, 27.5), 600}), TLeftAction::PeakRefused);
  EXPECT_EQ(ws.Fit.PeakCount, 10);
  EXPECT_EQ(Peak(9), tenth);
  // The entry after the tenth must still equal a default peak: the refused click may neither raise
  // the count nor write there. The beep count also stays at 10.
  EXPECT_EQ(Peak(10), TPeak{});
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Caption, "ERROR");
  EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::None);
  EXPECT_EQ(platform.Beeps, 10);
}

TEST_F(MouseTest, PeakStartValueExamples) {
  struct TCase {
    const char* Name;
    std::function<double(double)> Scan;
    double ClickAt;
    int ProfileType;
    float Intensity, WhmLeft, WhmRight, Expo;
  };
  const TCase cases[] = {
      // Equal values: the last one of the ±10 entries is the maximum, 0.2° right of the click.
      {"flat part", [](double) { return 100.0; }, 23, 1, 10, 0.04f, 0.1f, 2},
      {"one-point spike", [](double a) { return std::abs(a - 25) < 0.005 ? 1100.0 : 100.0; }, 25, 1, 1000, 0.04f, 0.08f,
       2},
      // Half maximum far away: the search stops 50 entries (1°) from the maximum on each side.
      {"broad hump", [](double a) { return 100 + Gaussian(a, 25, 1000, 1.5); }, 25, 1, 864.7f, 0.5f, 0.5f, 2},
      {"Cauchy", [](double a) { return 100 + Gaussian(a, 25, 1000, 0.1); }, 25, 2, 1000, 0.06f, 0.08f, 1},
      {"Gauss", [](double a) { return 100 + Gaussian(a, 25, 1000, 0.1); }, 25, 3, 1000, 0.06f, 0.08f, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Workspace w;
    w.Settings.FitUntilConverged = false;
    MakeScan(w, 501, 20, 0.02f, c.Scan);
    w.Fit.FitLow = 22;
    w.Fit.FitHigh = 28;
    w.Fit.ProfileType = c.ProfileType;
    w.Fit.PeakCount = 1;
    EstimatePeakStart(w, c.ClickAt);
    const TPeak& p = w.Fit.Peaks[0];
    EXPECT_NEAR(p.Intensity, c.Intensity, 0.5);
    EXPECT_NEAR(p.WhmLeft, c.WhmLeft, 1e-4);
    EXPECT_NEAR(p.WhmRight, c.WhmRight, 1e-4);
    EXPECT_EQ(p.ExpoLeft, c.Expo);
    EXPECT_EQ(p.ExpoRight, c.Expo);
  }
}

// The start the fit takes when it goes on until converged: each half width where the data fall to half the
// height above the background, the Pearson VII exponent from the width at a quarter height; the traditional
// estimate where the data show no clean half.
TEST_F(MouseTest, PeakStartFromTheHalfHeightCrossings) {
  const auto pearson = [](double x, double h, double w, double m) {
    return h / std::pow(1 + (std::pow(2.0, 1 / m) - 1) * x * x / (w * w), m);
  };
  struct TCase {
    const char* Name;
    std::function<double(double)> Scan;
    double ClickAt;
    float WhmLeft, WhmRight, ExpoLeft, ExpoRight;
    double Tolerance;
  };
  const TCase cases[] = {
      // The straight background through the range ends sits on the tails: a little narrower, a little less Lorentzian.
      {"broad Lorentzian", [&](double a) { return 100 + pearson(a - 25, 5000, 0.6, 1); }, 25, 0.6f, 0.6f, 1, 1, 0.12},
      {"narrow split Pearson VII",
       [&](double a) { return 100 + pearson(a - 25, 5000, a < 25 ? 0.05 : 0.09, a < 25 ? 3 : 1.5); }, 25, 0.05f, 0.09f,
       3, 1.5f, 0.15},
      {"Gaussian: the largest start exponent", [](double a) { return 100 + Gaussian(a, 25, 1000, 0.1); }, 25, 0.1177f,
       0.1177f, 20, 20, 0.02},
      // Narrower than a step: no half height to read, so the traditional estimate stands.
      {"one-point spike", [](double a) { return std::abs(a - 25) < 0.005 ? 1100.0 : 100.0; }, 25, 0.04f, 0.08f, 2, 2,
       1e-4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Workspace w;
    MakeScan(w, 501, 20, 0.02f, c.Scan);
    w.Fit.FitLow = 21;
    w.Fit.FitHigh = 29;
    w.Fit.PeakCount = 1;
    EstimatePeakStart(w, c.ClickAt);
    const TPeak& p = w.Fit.Peaks[0];
    EXPECT_NEAR(p.WhmLeft, c.WhmLeft, c.Tolerance * c.WhmLeft);
    EXPECT_NEAR(p.WhmRight, c.WhmRight, c.Tolerance * c.WhmRight);
    EXPECT_NEAR(p.ExpoLeft, c.ExpoLeft, c.Tolerance * c.ExpoLeft);
    EXPECT_NEAR(p.ExpoRight, c.ExpoRight, c.Tolerance * c.ExpoRight);
  }
}

// The arrays are longer than the scan, so a read past Count would not fail by itself and has to be
// made visible through the planted values.
TEST_F(MouseTest, EstimatesNearTheScanEndsReadOnlyExistingEntries) {
  // Whatever lies beyond Count must never be read; a huge value there would show in the height.
  for (int i = ws.Scan.Count; i < ws.Scan.Count + 60; ++i) ws.Scan.Intensities[i] = 1e9f;
  struct TCase {
    const char* Name;
    float FitLow, FitHigh;
    double ClickAt;
  };
  // A click at 29.96° is entry 498, and ten entries further right would be 508, past the last
  // entry 500. A click at 20.02° is entry 1, where ten entries to the left would be negative. The
  // typed range has both ends outside the scan, which concerns the background estimate.
  const TCase cases[] = {
      {"right end", 22, 29.9f, 29.96},
      {"beyond the data", 22, 29.9f, 31},
      {"left end", 20.1f, 28, 20.02},
      {"typed range beyond the scan", 15, 40, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ws.Fit.FitLow = c.FitLow;
    ws.Fit.FitHigh = c.FitHigh;
    ws.Fit.PeakCount = 1;
    EstimatePeakStart(ws, c.ClickAt);
    // The scan itself stays below about 1200 counts, so 2000 separates a sound height from one
    // that includes a planted value.
    EXPECT_LT(Peak(0).Intensity, 2000);
    EXPECT_LT(std::abs(ws.Fit.Background[2]), 1000);
  }
}

TEST_F(MouseTest, ZoomNarrowsTheDisplayOnlyBeyondFifteenUnits) {
  const TWorkspaceState before = ws.State;
  EXPECT_EQ(LeftButtonDown(ws, platform, {900, 300}), TLeftAction::BeginZoom);
  EXPECT_FALSE(FinishZoom(ws, platform, {900, 100}, {915, 1100}));
  EXPECT_EQ(ws.State.DispXMin, before.DispXMin);
  EXPECT_EQ(ws.State.DispYMax, before.DispYMax);
  EXPECT_EQ(platform.Repaints, 0);

  // Dragged from the lower right to the upper left: the corners are put in order.
  const double yTop = 300, yBottom = 900;
  const double countTop = (380 - yTop / 3) / before.YScale + before.DispYMin;
  const double countBottom = (380 - yBottom / 3) / before.YScale + before.DispYMin;
  EXPECT_TRUE(FinishZoom(ws, platform, {PageXOf(ws, 26), yBottom}, {PageXOf(ws, 24), yTop}));
  EXPECT_NEAR(ws.State.DispXMin, 24, 1e-4);
  EXPECT_NEAR(ws.State.DispXMax, 26, 1e-4);
  EXPECT_NEAR(ws.State.DispYMax, countTop, 1e-3);
  EXPECT_NEAR(ws.State.DispYMin, countBottom, 1e-3);
  EXPECT_NEAR(ws.State.XScale, 290, 0.01);
  EXPECT_EQ(ws.State.XTickStep, 0.2f) << "ten round steps over the 2° zoomed";
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("unzoom with right mouse button!"));
  EXPECT_EQ(platform.Repaints, 1);
}

TEST_F(MouseTest, RightClickEndsSelectionsFirstAndUnzoomsOtherwise) {
  // Zooming first makes an unwanted unzoom visible: the left edge would jump from 24 back to 20.
  FinishZoom(ws, platform, {PageXOf(ws, 24), 300}, {PageXOf(ws, 26), 900});

  // Range start awaited, then the first click made: the right click ends it and keeps FitLow.
  CMRangeByMouse(ws, platform);
  Click(24.5);
  RightButtonDown(ws, platform);
  EXPECT_NEAR(ws.Fit.FitLow, 24.5, 1e-4);
  // One click does not make a range, so NoRange stays set although FitLow already holds the
  // clicked angle.
  EXPECT_EQ(ws.Fit.NoRange, 1);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("Start fit!<F10>"));
  EXPECT_EQ(platform.WindowRequests.back(), std::make_pair(TChildWindow::Toolbar, TWindowShow::Show));
  EXPECT_EQ(platform.Cursors.back(), TCursor::Cursor1);
  EXPECT_NEAR(ws.State.DispXMin, 24, 1e-4);

  // Picking peaks: ends the picking without zooming out.
  ws.Fit.NoRange = false;
  CMSelectPeaks(ws, platform);
  RightButtonDown(ws, platform);
  EXPECT_FALSE(ws.State.PickingPeaks);
  EXPECT_NEAR(ws.State.DispXMin, 24, 1e-4);

  // Idle: command 611 shows the whole scan again.
  RightButtonDown(ws, platform);
  // With no selection in progress the same button goes back to the first and last angle of the
  // scan.
  EXPECT_EQ(ws.State.DispXMin, 20);
  EXPECT_EQ(ws.State.DispXMax, ws.Scan.LastAngle);
  EXPECT_TRUE(platform.Messages.empty());
}

TEST_F(MouseTest, PickingPeaksWinsOverAStartedRange) {
  ws.Fit.NoRange = false;
  ws.Fit.FitLow = 22;
  ws.Fit.FitHigh = 28;
  // Both selections are started without ending the first. The click goes to the peak, and the
  // range selection still waits for its first end afterwards.
  CMRangeByMouse(ws, platform);
  CMSelectPeaks(ws, platform);
  EXPECT_EQ(LeftButtonDown(ws, platform, {PageXOf(ws, 25), 600}), TLeftAction::PeakAdded);
  EXPECT_TRUE(ws.State.RangeFirstPending);
}

TEST_F(MouseTest, RangeDialogChecksAgainstTheDisplayedRange) {
  struct TCase {
    const char* Name;
    std::optional<TRangeFields> Answer;
    bool Zoomed;
    bool NoRange;
    float FitLow;
  };
  // The limits are those of the display, not of the scan, and the lower one is exclusive: 22 to 28
  // is accepted on the full view and refused when 24 to 26 is shown. A refused entry is still
  // stored in FitLow. Closing without OK keeps 6 to 9, but the check runs all the same and refuses
  // it, because the display starts at 20.
  const TCase cases[] = {
      {"inside the scan", TRangeFields{"22", "28"}, false, 0, 22},
      {"first nine characters only", TRangeFields{"22.1234567", "28"}, false, 0, 22.123456f},
      {"from on the display edge", TRangeFields{"20", "28"}, false, 1, 20},
      {"outside the zoomed part", TRangeFields{"22", "28"}, true, 1, 22},
      {"inside the zoomed part", TRangeFields{"24.5", "25.5"}, true, 0, 24.5f},
      {"closed without OK keeps the old range", std::nullopt, false, 1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    if (c.Zoomed) FinishZoom(ws, platform, {PageXOf(ws, 24), 300}, {PageXOf(ws, 26), 900});
    TRangeFields shown;
    // The lambda stands for the dialog: it receives the texts shown at opening and returns the
    // entered ones, or nothing when closed without OK.
    CMRangeByInput(ws, platform, [&](const TRangeFields& f) {
      shown = f;
      return c.Answer;
    });
    EXPECT_EQ(shown.From, "6.000");
    EXPECT_EQ(shown.To, "9.000");
    EXPECT_FLOAT_EQ(ws.Fit.FitLow, c.FitLow);
    EXPECT_EQ(ws.Fit.NoRange, c.NoRange);
    EXPECT_EQ(platform.Messages.size(), c.NoRange ? 1u : 0u);
    // An accepted range beeps once, while a refused one shows a message and does not beep.
    EXPECT_EQ(platform.Beeps, c.NoRange ? 0 : 1);
    if (!c.NoRange) {
      EXPECT_EQ(ws.State.StatusText, PaddedStatus("Select peaks to fit!  <F9>"));
    }
  }
}

TEST_F(MouseTest, CommandsRefuseWithoutDataOrRange) {
  ws.State.NoData = true;
  CMRangeByMouse(ws, platform);
  CMSelectPeaks(ws, platform);
  // The data check must come before the dialog opens, so reaching this lambda is itself a failure.
  CMRangeByInput(ws, platform, [](const TRangeFields&) -> std::optional<TRangeFields> {
    ADD_FAILURE() << "dialog shown without data";
    return std::nullopt;
  });
  ASSERT_EQ(platform.Messages.size(), 3u);
  for (const auto& m : platform.Messages) EXPECT_EQ(m.Text, kNoData);
  EXPECT_FALSE(ws.State.PickingRange || ws.State.PickingPeaks);

  ws.State.NoData = false;
  // Data is present again but NoRange is still set from SetUp, so the second condition for picking
  // peaks is now the one that refuses.
  CMSelectPeaks(ws, platform);
  ASSERT_EQ(platform.Messages.size(), 4u);
  EXPECT_EQ(platform.Messages[3].Text, "No range defined for fit\nUse <F8>!");
  EXPECT_EQ(platform.Messages[3].Caption, "Error!");
  EXPECT_FALSE(ws.State.PickingPeaks);
}

TEST_F(MouseTest, HousekeepingTucksAwayTheSideWindows) {
  ws.State.FitShown = true;
  RestoreMainView(ws, platform);
  EXPECT_EQ(ws.State.FitShown, 0);
  // The whole list is compared, so the order of requests counts too. The fit window is parked,
  // while the other three are hidden.
  const std::vector<std::pair<TChildWindow, TWindowShow>> expected = {
      {TChildWindow::FitGraphics, TWindowShow::Parked},
      {TChildWindow::Results, TWindowShow::Hide},
      {TChildWindow::SingleLinePlot, TWindowShow::Hide},
      {TChildWindow::MultipleLinePlot, TWindowShow::Hide},
  };
  EXPECT_EQ(platform.WindowRequests, expected);
}

TEST_F(MouseTest, ReadoutShowsAngleSpacingAndRecommendation) {
  ws.State.StatusText = "Start fit!<F10>";
  TStatusReadout r = MouseReadout(ws, PageXOf(ws, 30));
  // The spacing is the wavelength divided by twice the sine of half the angle: 1.5418 / (2 * sin
  // 15°) = 2.979. The angle is padded with zeros to six characters.
  EXPECT_EQ(r.Position, " Angle: 030.00    d:  2.979 \u00c5  ");
  EXPECT_EQ(r.Recommendation, "  Recommend.:  Start fit!<F10>  ");
  // Left of the data area and at 0° the readout still works.
  r = MouseReadout(ws, PageXOf(ws, 9.5));
  EXPECT_EQ(r.Position.substr(0, 15), " Angle: 009.50 ");
  // At 0° the sine is zero and the division gives infinity, which is printed as text.
  r = MouseReadout(ws, PageXOf(ws, 0));
  EXPECT_NE(r.Position.find("inf"), std::string::npos);
}

}  // namespace
}  // namespace oreval
