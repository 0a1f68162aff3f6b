// Subtraction of one fitted peak: the intensities, the peak table moves, the background exclusion and undo.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit/profile_model.h"
#include "tests/support/scripted_platform.h"
#include "treatment/correction_undo.h"
#include "treatment/intensity_transforms.h"

namespace oreval {
namespace {

// Also records whether the background was excluded while the question was open.
class Platform : public testing::ScriptedPlatform {
 public:
  // Must be set before a dialog opens, because InputDialog dereferences it; SetUp does this.
  const Workspace* Ws = nullptr;
  std::vector<int> ExcludedDuringDialog;
  std::optional<std::string> InputDialog(const std::string& caption, const std::string& prompt,
                                         const std::string& initial, int maxLength) override {
    // Recorded before the scripted answer is handed back, so the value is the one in force while
    // the command waits.
    ExcludedDuringDialog.push_back(Ws->State.ExcludeBackground);
    return ScriptedPlatform::InputDialog(caption, prompt, initial, maxLength);
  }
};

// Each side has its own half width at half maximum (W) and exponent (M).
struct TTruePeak {
  double Height, Position, WLeft, MLeft, WRight, MRight;
};
constexpr TTruePeak kPeaks[] = {
    {1000, 10, 0.5, 2.0, 0.4, 1.5}, {2000, 20, 0.3, 1.2, 0.6, 3.0}, {3000, 30, 0.5, 2.0, 0.5, 2.0}};
// Highest power first, the order in which BackgroundValue nests them: at x = 10 the sum is 0.1 − 1
// + 5 + 40 = 44.1.
constexpr double kBackground[4] = {1e-4, -0.01, 0.5, 40};  // x³, x², x, 1

// Turns a half width into the factor of the squared distance. At distance w the base of the power
// becomes 2^(1/m), so the peak falls to half its height; w = 0.5 and m = 2 give 0.4142 / 0.25 ≈
// 1.657.
double K(double w, double m) { return (std::pow(2.0, 1.0 / m) - 1.0) / (w * w); }

// A split Pearson VII peak written out from its definition.
double PeakValue(const TTruePeak& p, double x) {
  // The position itself counts as the right side, which makes no difference: the distance is 0
  // there and both branches give Height.
  const bool left = x < p.Position;
  const double k = left ? K(p.WLeft, p.MLeft) : K(p.WRight, p.MRight);
  const double m = left ? p.MLeft : p.MRight;
  return p.Height * std::pow(1.0 + k * (x - p.Position) * (x - p.Position), -m);
}

double BackgroundValue(double x) {
  return ((kBackground[0] * x + kBackground[1]) * x + kBackground[2]) * x + kBackground[3];
}

// Keeps three descriptions of the same peaks in step: the fit parameters, the peak table and the
// scan built from them. A test can therefore predict the intensities after a subtraction from
// kPeaks alone.
class SubtractPeak : public ::testing::Test {
 protected:
  Workspace Ws;
  Platform Ui;

  void SetUp() override {
    Ui.Ws = &Ws;
    Ws.State.NoData = false;
    Ws.Scan.Count = 601;
    Ws.Scan.Step = 0.05f;
    Ws.Fit.PeakCount = 3;
    for (int j = 0; j < 3; ++j) {
      const TTruePeak& p = kPeaks[j];
      // Parameters count from 1, six to a peak, so a[1] to a[6] of peak j are Params[6j + 1] to
      // Params[6j + 6].
      float* a = &Ws.Fit.Params[6 * j];
      a[1] = static_cast<float>(p.Height);
      a[2] = static_cast<float>(p.Position);
      a[3] = static_cast<float>(K(p.WLeft, p.MLeft));
      a[4] = static_cast<float>(p.MLeft);
      a[5] = static_cast<float>(K(p.WRight, p.MRight));
      a[6] = static_cast<float>(p.MRight);
      TPeak& entry = Ws.Fit.Peaks[j];
      entry.Position = static_cast<float>(p.Position);
      entry.Intensity = static_cast<float>(p.Height);
      entry.WhmLeft = static_cast<float>(p.WLeft);
      // Areas of 100, 200 and 300 help to tell the entries apart after a move.
      entry.Area = 100.0f * static_cast<float>(j + 1);
    }
    // The background follows the last peak: three peaks end at parameter 18, so its four
    // coefficients take 19 to 22.
    for (int b = 0; b < 4; ++b) Ws.Fit.Params[19 + b] = static_cast<float>(kBackground[b]);
    Ws.Fit.Peaks[10].Position = 99.0f;  // the eleventh entry, which fit files keep
    FillScan();
  }

  // The scan as the fitted model with the background, written with this file's own formulas.
  void FillScan() {
    // Runs one place past the 601 points, so that index 601 holds a value a test can find
    // unchanged.
    for (int i = 0; i <= Ws.Scan.Count; ++i) {
      const double x = 5.0 + 0.05 * i;
      Ws.Scan.Angles[i] = static_cast<float>(x);
      double y = BackgroundValue(x);
      // Peaks are evaluated at the stored float angle, the same value the checks use, so rounding
      // of the angle does not enter the comparison.
      for (const TTruePeak& p : kPeaks) y += PeakValue(p, Ws.Scan.Angles[i]);
      Ws.Scan.Intensities[i] = static_cast<float>(y);
    }
  }

  // A copy, so it stays valid as a snapshot while the command changes the scan. It includes the
  // place beyond the points.
  std::vector<float> Intensities() const {
    return std::vector<float>(Ws.Scan.Intensities.begin(), Ws.Scan.Intensities.begin() + Ws.Scan.Count + 1);
  }

  // The answer is queued first because the command asks its question before it returns.
  void Subtract(const char* answer) {
    Ui.InputAnswers.push_back(answer);
    CMSubtractPeak(Ws, Ui);
  }
};

TEST_F(SubtractPeak, PeakTwoOfThreeLeavesTheOthersAndTheBackground) {
  const auto before = Intensities();
  const auto table = Ws.Fit.Peaks;
  Subtract("2");
  ASSERT_EQ(Ui.InputPrompts.size(), 1u);
  EXPECT_EQ(Ui.InputPrompts[0], "Substract a peak:|There are 3 peaks fitted.\nEnter number of Peak to be deleted:");
  EXPECT_EQ(Ui.ExcludedDuringDialog, std::vector<int>{1});
  EXPECT_EQ(Ws.State.ExcludeBackground, 0);
  EXPECT_EQ(Ws.Scan.Intensities[601], before[601]);  // beyond the points
  for (int i = 0; i <= 600; ++i) {
    const double expected = before[i] - PeakValue(kPeaks[1], Ws.Scan.Angles[i]);
    // The tolerance follows the local intensity: about 0.004 at the top of peak 2, less on the
    // flanks.
    ASSERT_NEAR(Ws.Scan.Intensities[i], expected, 2e-6 * before[i]) << "2θ " << Ws.Scan.Angles[i];
  }
  // Peak 3 becomes peak 2; place 3 takes the unused fourth entry; places 4 to 10 are cleared.
  EXPECT_EQ(Ws.Fit.PeakCount, 2);
  EXPECT_EQ(Ws.Fit.Peaks[0], table[0]);
  EXPECT_EQ(Ws.Fit.Peaks[1], table[2]);
  EXPECT_EQ(Ws.Fit.Peaks[2], table[3]);
  EXPECT_EQ(Ws.Fit.Peaks[2].Position, 0.0f);
  for (int k = 3; k < kMaxPeaks; ++k) EXPECT_EQ(Ws.Fit.Peaks[k], TPeak{}) << "place " << k + 1;
  EXPECT_EQ(Ws.Fit.Peaks[10], table[10]);
  EXPECT_EQ(Ui.Repaints, 1);
}

// With nothing behind the removed peak, its entry stays in the table and only PeakCount drops.
// Entries at or beyond PeakCount can thus hold old data.
TEST_F(SubtractPeak, TheLastPeakMovesNothing) {
  const auto table = Ws.Fit.Peaks;
  const auto before = Intensities();
  Subtract("3");
  EXPECT_EQ(Ws.Fit.PeakCount, 2);
  EXPECT_EQ(Ws.Fit.Peaks, table);
  // The angle is 5 + 0.05 · 500 = 30, the top of peak 3, where the model equals its height and
  // 3000 must go.
  const int at30 = 500;
  EXPECT_NEAR(Ws.Scan.Intensities[at30], before[at30] - 3000.0, 1e-3);
}

TEST_F(SubtractPeak, TenPeaksPullTheEleventhEntryUp) {
  Ws.Fit.PeakCount = 10;
  for (int j = 0; j < 10; ++j) Ws.Fit.Params[6 * j + 1] = 0.0f;  // heights 0: only the table matters here
  for (int j = 0; j < kPeakEntries; ++j) Ws.Fit.Peaks[j].Position = 10.0f + static_cast<float>(j);
  const auto table = Ws.Fit.Peaks;
  Subtract("4");
  EXPECT_EQ(Ws.Fit.PeakCount, 9);
  // In a full table, place 10 takes the entry at index 10, whereas with three peaks that place was
  // cleared.
  for (int k = 3; k < 10; ++k) EXPECT_EQ(Ws.Fit.Peaks[k], table[k + 1]) << "place " << k + 1;
}

// The exclusion is already set when the dialog opens, so the cancel path has to clear it as well
// as the normal one.
TEST_F(SubtractPeak, CancelChangesNothingAndClearsTheExclusion) {
  const auto before = Intensities();
  const auto table = Ws.Fit.Peaks;
  Ui.InputAnswers.push_back(std::nullopt);
  CMSubtractPeak(Ws, Ui);
  EXPECT_EQ(Ui.ExcludedDuringDialog, std::vector<int>{1});
  EXPECT_EQ(Ws.State.ExcludeBackground, 0);
  EXPECT_EQ(Intensities(), before);
  EXPECT_EQ(Ws.Fit.Peaks, table);
  EXPECT_EQ(Ws.Fit.PeakCount, 3);
  EXPECT_TRUE(Ui.Messages.empty());
}

// Both ends of the range are tried. Text without a number reads as 0 and is refused like a typed
// 0, while −1 keeps its sign in the message.
TEST_F(SubtractPeak, NumbersOutsideTheTableAreRefused) {
  const auto before = Intensities();
  const auto table = Ws.Fit.Peaks;
  struct Case {
    const char* answer;
    const char* text;
  } cases[] = {{"0", "There is no peak 0!\nEnter a number from 1 to 3."},
               {"4", "There is no peak 4!\nEnter a number from 1 to 3."},
               {"two", "There is no peak 0!\nEnter a number from 1 to 3."},
               {"-1", "There is no peak -1!\nEnter a number from 1 to 3."}};
  for (const Case& c : cases) {
    Ui.Messages.clear();
    Subtract(c.answer);
    ASSERT_EQ(Ui.Messages.size(), 1u) << c.answer;
    EXPECT_EQ(Ui.Messages[0].Text, c.text);
    EXPECT_EQ(Ui.Messages[0].Caption, "Error");
    EXPECT_EQ(Ws.State.ExcludeBackground, 0);
    EXPECT_EQ(Intensities(), before);
    EXPECT_EQ(Ws.Fit.Peaks, table);
    EXPECT_EQ(Ws.Fit.PeakCount, 3);
  }
}

TEST_F(SubtractPeak, RemovingEveryDoubletPeakLeavesTheBackground) {
  Ws.Fit.SeparateAlpha2 = true;
  // Taken after the flag is set, since the options are derived from the workspace.
  const TProfileOptions options = ProfileOptionsOf(Ws);
  ASSERT_TRUE(options.Doublet);
  // Indexes 1 to 22 are used, for 3 · 6 peak parameters and 4 background ones.
  std::vector<float> dyda(23);
  for (int i = 0; i <= Ws.Scan.Count; ++i) {
    // The scan is rebuilt with the program's doublet model because PeakValue describes a single
    // line. The model writes its result straight into the intensity; the derivatives are not used.
    DoubletProfileModel(options, Ws.Scan.Angles[i], Ws.Fit.Params.data(), Ws.Scan.Intensities[i], dyda.data(), 22);
  }
  // Last peak first: removing it moves no table entry, so 2 and 1 still name the same peaks
  // afterwards.
  for (const char* n : {"3", "2", "1"}) Subtract(n);
  EXPECT_EQ(Ws.Fit.PeakCount, 0);
  for (int i = 1; i <= 600; ++i) {
    ASSERT_NEAR(Ws.Scan.Intensities[i], BackgroundValue(Ws.Scan.Angles[i]), 2e-3) << "2θ " << Ws.Scan.Angles[i];
  }
}

// The comparisons are exact, so undo must bring back the earlier values themselves; adding the
// peak again would leave float rounding behind.
TEST_F(SubtractPeak, UndoRestoresIntensitiesAndTableBitwise) {
  const auto before = Intensities();
  const auto table = Ws.Fit.Peaks;
  Subtract("1");
  ASSERT_TRUE(CanUndoCorrection(Ws));
  const int repaints = Ui.Repaints;
  CMUndoCorrection(Ws, Ui, [] { ADD_FAILURE() << "a subtraction does not adjust the display"; });
  EXPECT_EQ(Intensities(), before);
  EXPECT_EQ(Ws.Fit.Peaks, table);
  EXPECT_EQ(Ws.Fit.PeakCount, 3);
  EXPECT_EQ(Ui.Repaints, repaints + 1);
  EXPECT_FALSE(CanUndoCorrection(Ws));
}

}  // namespace
}  // namespace oreval
