// The peak editor's rules, driven headless by control id.
#include "fit/peak_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>

#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using namespace peakdlg;
using testing::ScriptedPlatform;

// Peak k (1-based) sits at 20 + k degrees with height 100·k; row k's refine flags follow a pattern that
// differs from row to row.
class PeakEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.Fit.PeakCount = 4;
    for (int k = 1; k <= kMaxPeaks; ++k) {
      TPeak& p = ws.Fit.Peaks[k - 1];
      p.Position = 20.0f + k;
      p.Intensity = 100.0f * k;
      p.Area = 7.0f * k;
      p.Fwhm = 0.25f;
      p.WhmLeft = 0.1f * k;
      p.WhmRight = 0.125f;
      p.ExpoLeft = 1.5f;
      p.ExpoRight = 2.0f;
      p.IntBreadth = 0.3f;
      p.RefinePosition = k % 2;
      p.RefineIntensity = 1;
      p.RefineWhmLeft = k == 3;
    }
    ws.Fit.Background = {0, 0, 0.5f, 12.25f};
    ws.Fit.BackgroundRefine = {0, 1, 1, 1};
  }
  Workspace ws;
};

TEST_F(PeakEditorTest, SetUpClearsUnusedEntriesAndStoresIdsByRow) {
  ws.Fit.PeakCount = 3;
  TPeakEditor editor(ws);
  editor.SetUp();

  for (int e = 3; e < kMaxPeaks; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(ws.Fit.Peaks[e].Position, 0);
    EXPECT_EQ(ws.Fit.Peaks[e].RefineIntensity, 0);
    for (int c = 0; c < kFieldsPerRow; ++c) EXPECT_EQ(editor.Text(FieldId(e + 1, c)), "");
    EXPECT_FALSE(editor.Checked(RefineId(e + 1, 1)));
    EXPECT_FALSE(editor.RowPressed(e + 1));
  }
  const TPeak& row10 = ws.Fit.Peaks[9];
  EXPECT_EQ(row10.PositionEditId, 752);
  EXPECT_EQ(row10.IntBreadthEditId, 760);
  EXPECT_EQ(row10.PositionButtonId, 655);
  EXPECT_EQ(row10.ExpoRightButtonId, 660);
  EXPECT_EQ(ws.Fit.Peaks[1].WhmLeftEditId, 684);
  EXPECT_EQ(ws.Fit.Peaks[1].WhmLeftButtonId, 609);
  EXPECT_TRUE(editor.RowPressed(3));
  EXPECT_EQ(editor.OkText(), " Okay ");
}

TEST_F(PeakEditorTest, FieldsShowTheirFormatsAndZeroAsEmpty) {
  ws.Fit.Peaks[0].Fwhm = 0;
  TPeakEditor editor(ws);
  editor.SetUp();
  const struct {
    int Id;
    const char* Text;
  } cases[] = {
      {671, " 21.000"}, {672, "   100"}, {673, "     7"},  {674, ""},        {675, "0.100"},
      {676, "0.125"},   {677, "1.5000"}, {678, "2.0000"},  {679, "0.300"},   {761, ""},
      {762, ""},        {763, "0.5000"}, {764, "12.2500"}, {680, " 22.000"}, {681, "   200"},
  };
  for (const auto& c : cases) EXPECT_EQ(editor.Text(c.Id), c.Text) << c.Id;
  EXPECT_TRUE(editor.Checked(601));   // row 1 position: 1 % 2
  EXPECT_FALSE(editor.Checked(607));  // row 2 position
  EXPECT_TRUE(editor.Checked(615));   // row 3 left width
  EXPECT_FALSE(editor.Checked(771));
  EXPECT_TRUE(editor.Checked(774));
}

TEST_F(PeakEditorTest, OkReadsTypedValuesAndRowChecksIntoThePeakTable) {
  TPeakEditor editor(ws);
  editor.SetUp();
  editor.SetText(FieldId(2, 0), "  23.5xyz");
  editor.SetText(FieldId(2, 1), "not a number");
  editor.SetText(FieldId(2, 2), "999");                       // Area is shown, never read
  editor.SetText(FieldId(2, 4), "0.1234567890123456789999");  // only 19 characters count
  editor.SetText(763, "1e1");
  editor.Command(RefineId(2, 0));
  editor.Command(773);
  EXPECT_EQ(editor.Command(kOk), TPeakCommandResult::Close);
  EXPECT_TRUE(editor.Accepted());

  const TPeak& p = ws.Fit.Peaks[1];
  EXPECT_FLOAT_EQ(p.Position, 23.5f);
  EXPECT_EQ(p.Intensity, 0);
  EXPECT_FLOAT_EQ(p.Area, 14);
  EXPECT_FLOAT_EQ(p.WhmLeft, 0.12345678901234567f);
  EXPECT_EQ(p.RefinePosition, 1);
  EXPECT_FLOAT_EQ(ws.Fit.Background[2], 10);
  EXPECT_EQ(ws.Fit.BackgroundRefine[2], 0);
  // The parameter vector is rebuilt: peak 2's position and the background after four peaks.
  EXPECT_FLOAT_EQ(ws.Fit.Params[8], 23.5f);
  EXPECT_FLOAT_EQ(ws.Fit.Params[27], 10);
}

TEST_F(PeakEditorTest, DeletingAMiddlePeakMovesValuesButRefineChecksStayWithTheRows) {
  TPeakEditor editor(ws);
  editor.SetUp();
  editor.SetText(FieldId(4, 0), "44.25");  // typed in row 4 before the deletion: moves with its peak
  const bool row2Checks[6] = {editor.Checked(RefineId(2, 0)), editor.Checked(RefineId(2, 1)),
                              editor.Checked(RefineId(2, 2))};
  const bool row3LeftWidth = editor.Checked(RefineId(3, 2));

  EXPECT_EQ(editor.Command(901), TPeakCommandResult::Refresh);

  EXPECT_EQ(ws.Fit.PeakCount, 3);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].Position, 23);  // the former peak 3
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].Intensity, 300);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].Area, 21);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[2].Position, 44.25f);  // the former peak 4
  EXPECT_EQ(editor.Text(FieldId(2, 0)), " 23.000");
  EXPECT_EQ(editor.Text(FieldId(3, 0)), " 44.250");
  EXPECT_EQ(editor.Text(FieldId(4, 0)), "");
  EXPECT_EQ(ws.Fit.Peaks[3].Position, 0);
  EXPECT_EQ(ws.Fit.Peaks[1].PositionEditId, FieldId(2, 0));  // ids re-assigned by row

  EXPECT_EQ(editor.Checked(RefineId(2, 0)), row2Checks[0]);
  EXPECT_EQ(editor.Checked(RefineId(2, 1)), row2Checks[1]);
  EXPECT_EQ(editor.Checked(RefineId(2, 2)), row2Checks[2]);
  EXPECT_EQ(editor.Checked(RefineId(3, 2)), row3LeftWidth);
  EXPECT_EQ(ws.Fit.Peaks[1].RefineWhmLeft, 0);  // row 2 had it off; the former peak 3 had it on
  EXPECT_FALSE(editor.RowPressed(4));
}

TEST_F(PeakEditorTest, DeletingTheLastPeakOrOneBeyondIt) {
  TPeakEditor editor(ws);
  editor.SetUp();
  EXPECT_EQ(editor.Command(905), TPeakCommandResult::Refresh);  // peak 6 of 4: nothing
  EXPECT_EQ(ws.Fit.PeakCount, 4);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[3].Position, 24);

  editor.Command(903);  // peak 4 of 4
  EXPECT_EQ(ws.Fit.PeakCount, 3);
  EXPECT_EQ(ws.Fit.Peaks[3].Position, 0);
  EXPECT_EQ(editor.Text(FieldId(4, 0)), "");
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[2].Position, 23);

  for (int i = 0; i < 5; ++i) editor.Command(900);
  EXPECT_EQ(ws.Fit.PeakCount, 0);
}

TEST_F(PeakEditorTest, LockAllThenOkClearsEveryRefineFlagButTheBackgroundOnes) {
  TPeakEditor editor(ws);
  editor.SetUp();
  editor.Command(kLockAll);
  for (int r = 1; r <= kRows; ++r) EXPECT_FALSE(editor.RowPressed(r));
  editor.Command(kOk);
  for (int e = 0; e < kMaxPeaks; ++e) {
    const TPeak& p = ws.Fit.Peaks[e];
    EXPECT_EQ(p.RefinePosition + p.RefineIntensity + p.RefineWhmLeft + p.RefineWhmRight + p.RefineExpoLeft +
                  p.RefineExpoRight,
              0)
        << e;
  }
  EXPECT_EQ(ws.Fit.BackgroundRefine, (std::array<bool, 4>{0, 1, 1, 1}));
  EXPECT_EQ(ws.Fit.RowToggle[0], 1);

  editor.Command(kUnlockAll);
  for (int id = kFirstRefine; id <= kLastRefine; ++id) EXPECT_TRUE(editor.Checked(id));
  EXPECT_TRUE(editor.RowPressed(10));
  EXPECT_FALSE(editor.Checked(771));
}

TEST_F(PeakEditorTest, RefineRowAndColumnButtons) {
  TPeakEditor editor(ws);
  editor.SetUp();
  editor.Command(660);
  EXPECT_TRUE(editor.Checked(660));
  editor.Command(660);
  EXPECT_FALSE(editor.Checked(660));

  // Row 2's "x" with its toggle at 1 unchecks the row, a second press checks all six.
  editor.Command(662);
  EXPECT_EQ(ws.Fit.RowToggle[1], 0);
  for (int c = 0; c < 6; ++c) EXPECT_FALSE(editor.Checked(RefineId(2, c)));
  editor.Command(662);
  EXPECT_EQ(ws.Fit.RowToggle[1], 1);
  for (int c = 0; c < 6; ++c) EXPECT_TRUE(editor.Checked(RefineId(2, c)));

  // "+" and "-" of the left exponent column.
  editor.Command(788);
  for (int r = 1; r <= kRows; ++r) EXPECT_TRUE(editor.Checked(RefineId(r, 4)));
  editor.Command(789);
  for (int r = 1; r <= kRows; ++r) EXPECT_FALSE(editor.Checked(RefineId(r, 4)));
  EXPECT_TRUE(editor.Checked(RefineId(2, 5)));  // the other columns are untouched
}

TEST_F(PeakEditorTest, ZeroWidthInUseClosesWithTheRecommendation) {
  ScriptedPlatform platform;
  platform.MessageAnswers.push_back(TMsgResult::Ok);
  CMEditPeaks(ws, platform, [](TPeakEditor& editor) {
    editor.SetText(FieldId(2, 4), "0");
    editor.SetText(FieldId(1, 0), "30.5");
    EXPECT_EQ(editor.Command(kOk), TPeakCommandResult::Fault);
  });
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, kFaultText);
  EXPECT_EQ(platform.Messages[0].Caption, "Recommendation");
  EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Stop);
  EXPECT_TRUE(platform.Messages[0].SystemModal);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[0].Position, 30.5f);  // what was read stays
  EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);     // the fault does not linger for the next command
}

// A negative half width or an exponent the fit's limits exclude would let the fit report success with the
// starting values: OK refuses it, names the field, and leaves the dialog open and the peak table untouched.
TEST_F(PeakEditorTest, OkRefusesNegativeWidthsAndExponentsOutsideTheLimits) {
  struct TCase {
    int Row, Column;
    const char* Text;
    const char* Message;
  };
  const TCase cases[] = {
      {2, 4, "-0.1", "WHMLeft of peak 2 is negative.\nHalf widths must be positive!"},
      {4, 5, "-.05", "WHMRight of peak 4 is negative.\nHalf widths must be positive!"},
      {1, 6, "0.6", "Expo_left of peak 1 is 0.6.\nExponents must lie between 0.8 and 100!"},
      {3, 7, "150", "Expo_r of peak 3 is 150.\nExponents must lie between 0.8 and 100!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    SetUp();
    const auto before = ws.Fit.Peaks;
    ScriptedPlatform platform;
    bool closed = true;
    CMEditPeaks(ws, platform, [&](TPeakEditor& editor) {
      editor.SetText(FieldId(c.Row, c.Column), c.Text);
      EXPECT_EQ(editor.Command(kOk), TPeakCommandResult::None);
      EXPECT_EQ(editor.Refusal(), c.Message);
      editor.SetText(FieldId(c.Row, c.Column), "0.9");  // corrected: accepted
      closed = editor.Command(kOk) == TPeakCommandResult::Close;
    });
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_EQ(platform.Messages[0].Text, c.Message);
    EXPECT_EQ(platform.Messages[0].Caption, "Error");
    EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Stop);
    EXPECT_TRUE(closed);
    EXPECT_FLOAT_EQ(ws.Fit.Peaks[c.Row - 1].Position, before[c.Row - 1].Position);
  }
  // Rows not in use are not checked.
  ScriptedPlatform platform;
  CMEditPeaks(ws, platform, [](TPeakEditor& editor) {
    editor.SetText(FieldId(6, 6), "0.2");
    EXPECT_EQ(editor.Command(kOk), TPeakCommandResult::Close);
  });
  EXPECT_TRUE(platform.Messages.empty());
}

TEST_F(PeakEditorTest, ZeroWidthOutsideTheRowsInUseIsFine) {
  ScriptedPlatform platform;
  CMEditPeaks(ws, platform, [](TPeakEditor& editor) {
    editor.SetText(FieldId(5, 4), "0");
    EXPECT_EQ(editor.Command(kOk), TPeakCommandResult::Close);
  });
  EXPECT_TRUE(platform.Messages.empty());
  EXPECT_EQ(platform.Repaints, 1);
}

TEST_F(PeakEditorTest, ClosingWithoutOkKeepsOnlyTheDeletions) {
  ScriptedPlatform platform;
  CMEditPeaks(ws, platform, [](TPeakEditor& editor) {
    editor.SetText(FieldId(1, 0), "50");
    editor.Command(903);
    editor.SetText(FieldId(1, 1), "5");
  });
  EXPECT_EQ(ws.Fit.PeakCount, 3);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[0].Intensity, 100);
}

}  // namespace
}  // namespace oreval
