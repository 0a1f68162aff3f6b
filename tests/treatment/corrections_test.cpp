// Lorentz-polarization, scaling, slit conversions and Rachinger stripping, driven as commands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/settings.h"
#include "scanio/load_driver.h"
#include "tests/support/scripted_platform.h"
#include "treatment/correction_undo.h"
#include "treatment/intensity_transforms.h"
#include "treatment/lorentz_polarization.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Runs the intensity corrections as commands on a synthetic scan, with a scripted platform
// supplying input and recording messages. A typical test loads the scan, takes a snapshot of the
// intensities, runs a command and compares the entries with a formula or with the snapshot. A
// refused command must leave the data alone, skip the display adjustment and offer no undo. Input
// answers have to be queued before the command that asks for them. The dialog tests add a
// temporary directory that holds the settings file.
constexpr double kPi = 3.141592653589793;

// A loaded scan of `count` entries from `first` degrees in steps of `step`; entry 0 and entry Count are set too.
void LoadSynthetic(Workspace& ws, int count, float first, float step) {
  ws.State.NoData = false;
  ws.Scan.Count = count;
  ws.Scan.Step = step;
  ws.Scan.Path = "/data/synthetic.xy";
  // Points at entries 0 .. count − 1; entry count is a bystander no command may change.
  for (int i = 0; i <= count; ++i) {
    ws.Scan.Angles[i] = first + static_cast<float>(i) * step;
    // The added third leaves no round values, so exact comparisons also notice small rounding
    // changes.
    ws.Scan.Intensities[i] = 1000.0f + 7.0f * static_cast<float>(i) + 1.0f / 3.0f;
  }
}

// Copies entries 0 to Count + 1: the points, the bystander entry and one more, so comparing two
// snapshots also catches writes just past the end of the scan.
std::vector<float> Intensities(const Workspace& ws) {
  return std::vector<float>(ws.Scan.Intensities.begin(), ws.Scan.Intensities.begin() + ws.Scan.Count + 2);
}

class Corrections : public ::testing::Test {
 protected:
  Workspace Ws;
  ScriptedPlatform Platform;
  int Adjusted = 0;
  // Counts calls in place of adjusting a display, which shows whether a command got as far as that
  // step.
  TDisplayAdjust Adjust = [this] { ++Adjusted; };

  void ExpectRefused(const std::vector<float>& before, const std::string& text) {
    // Exactly one message is wanted, so a looping test must clear Messages before each case. The
    // ASSERT also guards the index below, but it leaves just this helper, not the calling test.
    ASSERT_EQ(Platform.Messages.size(), 1u);
    EXPECT_EQ(Platform.Messages[0].Text, text);
    EXPECT_EQ(Platform.Messages[0].Caption, "Error");
    EXPECT_EQ(Platform.Messages[0].Icon, TMsgIcon::Stop);
    EXPECT_EQ(Intensities(Ws), before);
    EXPECT_EQ(Adjusted, 0);
    EXPECT_FALSE(CanUndoCorrection(Ws));
  }
};

// The correction factor L·T in double precision, straight from the formula.
double LorentzFactor(double twoTheta, double s1, double s2, double sigma) {
  // Slits 6.6 and 2 give delta2 = 10.89 + 1 = 11.89 and delta of about 3.448. With both slits 0
  // the divisions by delta2 and delta below have no finite result.
  const double delta2 = s1 * s1 / 4 + s2 * s2 / 4, delta = std::sqrt(delta2);
  // Dividing by 360 instead of 180 halves the angle, so s is the sine of θ, not of 2θ.
  const double s = std::sin(twoTheta * kPi / 360);
  const double l = (1 + std::pow(std::cos(twoTheta * kPi / 180), 2)) / s;
  // Both s and sigma stand in the denominator, which is why an angle of 0 and a sigma of 0 each
  // have a refusal case.
  const double u = delta / (std::sqrt(2.0) * 2 * s * sigma);
  const double q = 2 * s / delta2 * (1 - std::exp(-u * u));
  return l * (std::sqrt(2 * kPi) * std::erf(u) / (2 * sigma * delta) - q);
}

TEST_F(Corrections, LorentzPolarizationDividesEveryPointByTheFactor) {
  LoadSynthetic(Ws, 4, 30.0f, 30.0f);  // 30°, 60°, 90°, 120° at entries 0..3
  Ws.State.SollerSlit1 = 6.6f;
  Ws.State.SollerSlit2 = 2.0f;
  Ws.State.OrientationSigma = 5.0f;
  const auto before = Intensities(Ws);
  ApplyLorentzPolarization(Ws, Platform, Adjust);
  EXPECT_EQ(Ws.Scan.Intensities[4], before[4]);
  for (int i = 0; i <= 3; ++i) {
    // The slits are passed as doubles while the workspace holds floats, so the check uses a
    // relative tolerance instead of equality.
    const double expected = before[i] / LorentzFactor(Ws.Scan.Angles[i], 6.6, 2.0, 5.0);
    EXPECT_NEAR(Ws.Scan.Intensities[i], expected, 2e-5 * std::fabs(expected)) << "2θ " << Ws.Scan.Angles[i];
  }
  // At 90° the polarization term is 1 and L = 1/sin 45°.
  const double t90 = LorentzFactor(90, 6.6, 2.0, 5.0) * std::sin(kPi / 4);
  EXPECT_NEAR(Ws.Scan.Intensities[2], before[2] * std::sin(kPi / 4) / t90, 2e-5 * Ws.Scan.Intensities[2]);
  EXPECT_EQ(Adjusted, 1);
  EXPECT_TRUE(Platform.Messages.empty());

  // Twice divides twice.
  const float once = Ws.Scan.Intensities[2];
  ApplyLorentzPolarization(Ws, Platform, Adjust);
  // If one pass divides by F, the second gives before / F², which equals once² / before: 100 with
  // F = 2 goes to 50, then to 25 = 50 · 50 / 100.
  EXPECT_NEAR(Ws.Scan.Intensities[2], once * once / before[2], 2e-5 * Ws.Scan.Intensities[2]);
}

TEST_F(Corrections, LorentzPolarizationRefusesParametersThatDivideByZero) {
  struct Case {
    const char* name;
    float s1, s2, sigma;
    float firstAngle;
  } cases[] = {{"never confirmed", 0, 0, 0, 30},
               {"sigma 0", 6.6f, 2, 0, 30},
               {"both slits 0", 0, 0, 0.01f, 30},
               {"entry at 2θ = 0", 6.6f, 2, 0.01f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so the workspace, messages and counter start afresh; otherwise
    // the single-message check would fail from the second case on.
    Ws = Workspace{};
    Platform.Messages.clear();
    Adjusted = 0;
    LoadSynthetic(Ws, 4, c.firstAngle, 10.0f);
    Ws.State.SollerSlit1 = c.s1;
    Ws.State.SollerSlit2 = c.s2;
    Ws.State.OrientationSigma = c.sigma;
    const auto before = Intensities(Ws);
    ApplyLorentzPolarization(Ws, Platform, Adjust);
    // The zero-angle case has valid slits and sigma, so it must reach the angle check and get that
    // check's own text.
    ExpectRefused(before, c.firstAngle == 0 ? kZeroAngleRefusedText : kLorentzRefusedText);
  }
}

class LorentzDialog : public Corrections {
 protected:
  TempDir Dir;
  // Points the settings at the temporary directory, so oreval.ini is read and written there.
  void SetUp() override { Ws.Settings.StartDir = Dir.Path(); }
  std::string Ini() const {
    // Binary mode keeps the \r\n endings, so two readings compare byte for byte.
    std::ifstream in(Dir.File("oreval.ini"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(LorentzDialog, OpensWithTheSettingsAndOkayWritesThemBackUnchanged) {
  // The stray x in Soller2 shows that the text is kept as typed while the number in force becomes
  // 1.5.
  Dir.Write("oreval.ini", "[Oreval]\r\nGoniometerRadius=20.5\r\nSoller1=4\r\nSoller2=1.5x\r\nSigma=0.5\r\n");
  const TLorentzFields fields = LorentzDialogFields(Ws);
  EXPECT_EQ(fields.GoniometerRadius, "20.5");
  EXPECT_EQ(fields.Soller1, "4");
  EXPECT_EQ(fields.Soller2, "1.5x");
  EXPECT_EQ(fields.Sigma, "0.5");
  const std::string before = Ini();
  AcceptLorentzDialog(Ws, fields);
  EXPECT_EQ(ReadSettingText(Ws, "GoniometerRadius", ""), "20.5");
  EXPECT_EQ(ReadSettingText(Ws, "Soller1", ""), "4");
  EXPECT_EQ(ReadSettingText(Ws, "Soller2", ""), "1.5x");
  EXPECT_EQ(ReadSettingText(Ws, "Sigma", ""), "0.5");
  EXPECT_EQ(Ini(), before);
  EXPECT_FLOAT_EQ(Ws.State.SollerSlit1, 4.0f);
  EXPECT_FLOAT_EQ(Ws.State.SollerSlit2, 1.5f);  // read as C's atof reads it
  EXPECT_FLOAT_EQ(Ws.State.OrientationSigma, 0.5f);
}

TEST_F(LorentzDialog, MissingKeysShowTheDefaultsAndEditsAreCutToNineteenCharacters) {
  TLorentzFields fields = LorentzDialogFields(Ws);
  EXPECT_EQ(fields.GoniometerRadius, "15");
  EXPECT_EQ(fields.Soller1, "6.6");
  EXPECT_EQ(fields.Soller2, "2");
  EXPECT_EQ(fields.Sigma, ".01");
  // The cut after nineteen characters falls among the zeros: the final 9 is lost, yet the text
  // still reads as 0.02.
  fields.Sigma = "0.0200000000000000000009";
  AcceptLorentzDialog(Ws, fields);
  EXPECT_EQ(ReadSettingText(Ws, "Sigma", ""), "0.02000000000000000");
  // Read with an empty default, so a result of 15 means that accepting also stored the field
  // nobody edited.
  EXPECT_EQ(ReadSettingText(Ws, "GoniometerRadius", ""), "15");
  EXPECT_FLOAT_EQ(Ws.State.OrientationSigma, 0.02f);
  EXPECT_FLOAT_EQ(Ws.State.SollerSlit1, 6.6f);
}

TEST_F(LorentzDialog, CommandCorrectsWithConfirmedValuesAndClosingOtherwiseChangesNothing) {
  LoadSynthetic(Ws, 3, 40.0f, 10.0f);
  const auto before = Intensities(Ws);
  CMLorentzPolarization(
      Ws, Platform, [](TLorentzFields&) { return true; }, Adjust);
  // With sigma .01 at 40°, u is about 356, so in the expected factor the exponential vanishes and
  // erf is 1.
  EXPECT_NEAR(Ws.Scan.Intensities[0], before[0] / LorentzFactor(40, 6.6, 2, 0.01), 1e-5 * Ws.Scan.Intensities[0]);
  EXPECT_EQ(Adjusted, 1);
  const auto corrected = Intensities(Ws);
  // Closed through the system menu with edits: the fields keep the last confirmed values.
  CMLorentzPolarization(
      Ws, Platform,
      [](TLorentzFields& fields) {
        // The edit is made in the fields before the dialog reports false, so it must be dropped
        // and not saved.
        fields.Sigma = "45";
        return false;
      },
      Adjust);
  EXPECT_FLOAT_EQ(Ws.State.OrientationSigma, 0.01f);
  EXPECT_EQ(ReadSettingText(Ws, "Sigma", ""), ".01");
  // Escape or the close box is a cancel: no second division, no display adjustment.
  EXPECT_EQ(Intensities(Ws), corrected);
  EXPECT_EQ(Adjusted, 1);
  // An empty dialog function must be tolerated and, like a cancel, cause no display adjustment.
  CMLorentzPolarization(Ws, Platform, {}, Adjust);
  EXPECT_EQ(Adjusted, 1);
}

TEST_F(LorentzDialog, WithoutDataTheSettingsAreStillSavedAndNothingIsRefused) {
  CMLorentzPolarization(
      Ws, Platform, [](TLorentzFields&) { return true; }, Adjust);
  EXPECT_EQ(ReadSettingText(Ws, "Soller1", ""), "6.6");
  EXPECT_TRUE(Platform.Messages.empty());
  EXPECT_EQ(Adjusted, 1);  // the display adjustment then reports the missing data
}

TEST_F(Corrections, DivideHalvesEveryPointAndNothingBeyond) {
  LoadSynthetic(Ws, 5, 10.0f, 0.5f);
  const auto before = Intensities(Ws);
  Platform.InputAnswers.push_back("2");
  CMDivideIntensities(Ws, Platform, Adjust);
  ASSERT_EQ(Platform.InputPrompts.size(), 1u);
  EXPECT_EQ(Platform.InputPrompts[0], "Scale intensities:|\nEnter factor to divide intensities by:");
  // Halving a float of this size is exact, so equality holds without a tolerance.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Ws.Scan.Intensities[i], before[i] / 2) << i;
  EXPECT_EQ(Ws.Scan.Intensities[5], before[5]);
  EXPECT_EQ(Adjusted, 1);
  EXPECT_EQ(Platform.Repaints, 1);
}

TEST_F(Corrections, DivideRefusesZeroAndTextThatIsNotANumberAndCancelDoesNothing) {
  // A NaN compares unequal to 0, so a plain test for zero would let "nan" through and spoil every
  // point.
  for (const char* text : {"0", "abc", "", "nan"}) {
    SCOPED_TRACE(text);
    Platform.Messages.clear();
    LoadSynthetic(Ws, 5, 10.0f, 0.5f);
    const auto before = Intensities(Ws);
    Platform.InputAnswers.push_back(text);
    CMDivideIntensities(Ws, Platform, Adjust);
    ExpectRefused(before, kFactorRefusedText);
  }
  Platform.Messages.clear();
  // The last refused round left its data loaded, so this snapshot needs no new load.
  const auto before = Intensities(Ws);
  Platform.InputAnswers.push_back(std::nullopt);
  CMDivideIntensities(Ws, Platform, Adjust);
  EXPECT_EQ(Intensities(Ws), before);
  EXPECT_TRUE(Platform.Messages.empty());
  EXPECT_EQ(Adjusted, 0);
}

TEST_F(Corrections, SlitConversionsUseTheFixedSlitFactor) {
  LoadSynthetic(Ws, 3, 30.0f, 30.0f);  // 30°, 60°, 90° at entries 0..2
  const auto before = Intensities(Ws);
  // The factor is 942.478 / (360 · sin θ); for entry 1 at 2θ = 60° that is 942.478 / 180, about
  // 5.236.
  const double f60 = 942.4777960769379 / 180.0;  // sin 30° = 0.5
  EXPECT_NEAR(f60, 5.236, 1e-3);
  CMToFixedSlit(Ws, Platform, Adjust);
  EXPECT_EQ(Ws.Scan.Intensities[3], before[3]);
  EXPECT_NEAR(Ws.Scan.Intensities[1], before[1] * f60, 1e-6 * Ws.Scan.Intensities[1]);
  // π/12 is 15°, half of entry 0's 30°, and the factor is about 10.115. The result is near 10118,
  // where 1e-3 is roughly one float step.
  EXPECT_NEAR(Ws.Scan.Intensities[0], before[0] * 942.4777960769379 / (360 * std::sin(kPi / 12)), 1e-3);
  // Back to variable slit: 10/F, so fixed then variable multiplies by 10.
  CMToVariableSlit(Ws, Platform, Adjust);
  for (int i = 0; i <= 2; ++i) EXPECT_NEAR(Ws.Scan.Intensities[i], 10 * before[i], 1e-6 * 10 * before[i]) << i;
  EXPECT_EQ(Ws.Scan.Intensities[3], before[3]);
  EXPECT_EQ(Adjusted, 2);

  // Loading again writes the same values, so the earlier snapshot still holds the starting
  // intensities.
  LoadSynthetic(Ws, 3, 30.0f, 30.0f);
  CMToVariableSlit(Ws, Platform, Adjust);
  EXPECT_NEAR(Ws.Scan.Intensities[1], before[1] * 10 / f60, 1e-6 * Ws.Scan.Intensities[1]);
}

TEST_F(Corrections, SlitConversionsAndRachingerNeedData) {
  using Command = void (*)(Workspace&, oreval::Platform&, const TDisplayAdjust&);
  for (Command command : {Command{CMToFixedSlit}, Command{CMToVariableSlit}, Command{CMRachinger}}) {
    Platform.Messages.clear();
    command(Ws, Platform, Adjust);
    ASSERT_EQ(Platform.Messages.size(), 1u);
    EXPECT_EQ(Platform.Messages[0].Text, "No data loaded!\nUse <F5> and try again!");
    EXPECT_EQ(Platform.Messages[0].Caption, "Error");
    EXPECT_TRUE(Platform.Messages[0].SystemModal);
  }
  // Checked after the loop, so it covers all three commands: none may adjust the display without
  // data.
  EXPECT_EQ(Adjusted, 0);
}

TEST_F(Corrections, SlitConversionRefusesAnEntryAtZeroAngle) {
  // Entry 0 lies at 0°, where the sine in the factor is 0. That one entry must stop the whole
  // command, leaving the other three unconverted.
  LoadSynthetic(Ws, 4, 0.0f, 10.0f);
  const auto before = Intensities(Ws);
  CMToFixedSlit(Ws, Platform, Adjust);
  ExpectRefused(before, kZeroAngleRefusedText);
}

TEST_F(Corrections, RachingerSubtractsHalfTheEntryOneShiftBelowRecursively) {
  struct Case {
    float step;
    int back;  // i − t at 40°
  } cases[] = {{0.01f, 11}, {0.02f, 6}};
  // The distance is counted in whole entries: 11 steps of 0.01° make 0.11°, and 6 steps of 0.02°
  // make 0.12°, so it does not scale exactly with the step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const int spike = 100;
    LoadSynthetic(Ws, 200, 40.0f - (spike - 1) * c.step, c.step);  // entry 100 at 40°
    // On a zero background just the spike and its echoes are nonzero, so each entry can be checked
    // exactly.
    for (int i = 0; i <= 200; ++i) Ws.Scan.Intensities[i] = 0.0f;
    Ws.Scan.Intensities[spike] = 1000.0f;
    CMRachinger(Ws, Platform, Adjust);
    // Further hops continue the alternating series at slightly larger shifts.
    for (int i = 1; i <= spike + 2 * c.back; ++i) {
      // For a step of 0.01°, entry 111 becomes 0 − 1000 / 2 = −500 and entry 122 becomes 0 −
      // (−500) / 2 = 250. Lower entries must therefore be stripped before the higher ones that
      // read them.
      float expected = 0.0f;
      if (i == spike) expected = 1000.0f;
      if (i == spike + c.back) expected = -500.0f;
      if (i == spike + 2 * c.back) expected = 250.0f;  // the stripped entry is stripped from again
      EXPECT_EQ(Ws.Scan.Intensities[i], expected) << "entry " << i;
    }
  }
}

TEST_F(Corrections, RachingerLeavesTheFirstEntriesWithinOneShiftUnchanged) {
  LoadSynthetic(Ws, 30, 40.0f, 0.01f);
  // Flat data make stripping easy to see: an untouched entry stays 100, and one that loses half of
  // an unstripped 100 drops to 50.
  for (int i = 0; i <= 30; ++i) Ws.Scan.Intensities[i] = 100.0f;
  CMRachinger(Ws, Platform, Adjust);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(Ws.Scan.Intensities[i], 100.0f) << i;  // i − d ≤ 0
  EXPECT_EQ(Ws.Scan.Intensities[11], 50.0f);                                     // t = 0, the first point
  EXPECT_EQ(Adjusted, 1);
}

TEST_F(Corrections, UndoRestoresTheIntensitiesBitwiseOnce) {
  LoadSynthetic(Ws, 50, 20.0f, 0.5f);
  const auto before = Intensities(Ws);
  EXPECT_FALSE(CanUndoCorrection(Ws));
  CMToFixedSlit(Ws, Platform, Adjust);
  EXPECT_TRUE(CanUndoCorrection(Ws));
  // Calling back() on an empty vector is undefined, so the test stops here if no menu request was
  // logged.
  ASSERT_FALSE(Platform.MenuEnables.empty());
  EXPECT_EQ(Platform.MenuEnables.back(), std::make_pair(631, true));
  CMUndoCorrection(Ws, Platform, Adjust);
  EXPECT_EQ(Intensities(Ws), before);
  EXPECT_EQ(Platform.MenuEnables.back(), std::make_pair(631, false));
  // One call comes from the correction and one from the undo, which adjusts the display as well;
  // the second undo below must add none.
  EXPECT_EQ(Adjusted, 2);
  // One level only: a second undo has nothing to restore.
  CMUndoCorrection(Ws, Platform, Adjust);
  EXPECT_EQ(Intensities(Ws), before);
  EXPECT_EQ(Adjusted, 2);
}

TEST_F(Corrections, UndoGoesBackOneCorrectionOnlyAndLapsesWhenTheDataChange) {
  LoadSynthetic(Ws, 50, 20.0f, 0.5f);
  Platform.InputAnswers.push_back("3");
  CMDivideIntensities(Ws, Platform, Adjust);
  // The undo after the next correction must return to this state, not to the scan as first loaded.
  const auto afterDivide = Intensities(Ws);
  CMRachinger(Ws, Platform, Adjust);
  CMUndoCorrection(Ws, Platform, Adjust);
  EXPECT_EQ(Intensities(Ws), afterDivide);

  CMToVariableSlit(Ws, Platform, Adjust);
  // Changing a single value is enough to withdraw the undo, since restoring the older copy would
  // overwrite newer data.
  Ws.Scan.Intensities[7] += 1.0f;  // anything else that changes the data, a load above all
  EXPECT_FALSE(CanUndoCorrection(Ws));
}

TEST(CorrectionUndo, ALoadClearsIt) {
  TempDir dir;
  dir.Write("scan.xy", "10.0 100\n10.5 200\n11.0 300\n11.5 200\n12.0 100\n");
  Workspace ws;
  ScriptedPlatform platform;
  ws.Scan.FileFormat = 3;
  ws.Scan.Dir = dir.Path();
  platform.FileAnswers.push_back(dir.File("scan.xy"));
  CMLoadNew(ws, platform);
  // Stops the test if the load failed, as the division would then be refused and the undo check
  // would mislead.
  ASSERT_EQ(ws.State.NoData, 0);
  platform.InputAnswers.push_back("2");
  CMDivideIntensities(ws, platform);
  EXPECT_TRUE(CanUndoCorrection(ws));
  // The same file is loaded again, so the undo must lapse even though the load brings back the
  // very values it would have restored.
  platform.FileAnswers.push_back(dir.File("scan.xy"));
  CMLoadNew(ws, platform);
  EXPECT_FALSE(CanUndoCorrection(ws));
}

}  // namespace
}  // namespace oreval
