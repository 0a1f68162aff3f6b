// The peak editor's rules, driven headless through its model and typed commands.
#include "fit/peak_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>

#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using Col = TPeakColumn;
using Ref = TRefineColumn;
using Cmd = TPeakCommand;

// Peak k (1-based) sits at 20 + k degrees with height 100·k; row k's refine flags follow a pattern that
// differs from row to row.
class PeakEditorTest : public ::testing::Test {
 protected:
  // Fills all table entries though four are in use, so tests can see what the editor does to the
  // others. Peak 2, for example, has position 22, intensity 200, area 14 and left half width 0.2.
  // Tests may call this again to restore the fixture's values.
  void SetUp() override {
    ws.Fit.PeakCount = 4;
    for (int k = 1; k <= kMaxPeaks; ++k) {
      TPeak& p = ws.Fit.Peaks[k - 1];
      p.Position = 20.0f + static_cast<float>(k);
      p.Intensity = 100.0f * static_cast<float>(k);
      p.Area = 7.0f * static_cast<float>(k);
      p.Fwhm = 0.25f;
      p.WhmLeft = 0.1f * static_cast<float>(k);
      p.WhmRight = 0.125f;
      p.ExpoLeft = 1.5f;
      p.ExpoRight = 2.0f;
      p.IntBreadth = 0.3f;
      // Position is refined in odd rows, intensity in all and the left width in row 3 only, so
      // flags that move to another row are noticed.
      p.RefinePosition = k % 2;
      p.RefineIntensity = 1;
      p.RefineWhmLeft = k == 3;
    }
    // Ordered from x^3 to the constant; the two zeros also serve the test of empty fields.
    ws.Fit.Background = {0, 0, 0.5f, 12.25f};
    ws.Fit.BackgroundRefine = {0, 1, 1, 1};
  }
  Workspace ws;
};

// Opening the editor already changes the workspace: entries beyond PeakCount are reset there, not
// merely hidden in the rows.
TEST_F(PeakEditorTest, SetUpClearsUnusedEntriesAndEmptiesTheirRows) {
  ws.Fit.PeakCount = 3;
  TPeakEditor editor(ws);
  editor.SetUp();

  for (int e = 3; e < kMaxPeaks; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(ws.Fit.Peaks[e], TPeak{});
    const TPeakRowModel& row = editor.Model().Row(e + 1);
    for (const std::string& text : row.Fields) EXPECT_EQ(text, "");
    // The fixture set this flag in all entries, so false here shows that the reset reached the row
    // as well.
    EXPECT_FALSE(row.Refine(Ref::Height));
    EXPECT_FALSE(row.Pressed);
  }
  EXPECT_TRUE(editor.Model().Row(3).Pressed);
  EXPECT_TRUE(editor.Model().Row(3).Refine(Ref::WhmLeft));
  EXPECT_EQ(editor.Model().OkText, " Okay ");
}

// The comparison is exact, so padding counts: positions fill seven characters with three decimals,
// intensities and areas six with none. Exponents and background values have four decimals.
TEST_F(PeakEditorTest, FieldsShowTheirFormatsAndZeroAsEmpty) {
  ws.Fit.Peaks[0].Fwhm = 0;
  TPeakEditor editor(ws);
  editor.SetUp();
  const TPeakEditorModel& m = editor.Model();
  const struct {
    int Row;
    TPeakColumn Column;
    const char* Text;
  } cases[] = {
      {1, Col::Position, " 21.000"}, {1, Col::Intensity, "   100"},
      {1, Col::Area, "     7"},      {1, Col::Fwhm, ""},
      {1, Col::WhmLeft, "0.100"},    {1, Col::WhmRight, "0.125"},
      {1, Col::ExpoLeft, "1.5000"},  {1, Col::ExpoRight, "2.0000"},
      {1, Col::IntBreadth, "0.300"}, {2, Col::Position, " 22.000"},
      {2, Col::Intensity, "   200"},
  };
  for (const auto& c : cases) EXPECT_EQ(m.Row(c.Row).Field(c.Column), c.Text) << c.Row << " " << int(c.Column);
  EXPECT_EQ(m.BackgroundFields, (std::array<std::string, 4>{"", "", "0.5000", "12.2500"}));
  EXPECT_TRUE(m.Row(1).Refine(Ref::Position));  // 1 % 2
  EXPECT_FALSE(m.Row(2).Refine(Ref::Position));
  EXPECT_TRUE(m.Row(3).Refine(Ref::WhmLeft));
  EXPECT_FALSE(m.BackgroundRefines[0]);
  EXPECT_TRUE(m.BackgroundRefines[3]);
}

// Covers how Ok parses text: leading blanks are skipped and reading stops at the first character
// that does not fit, so "  23.5xyz" gives 23.5.
TEST_F(PeakEditorTest, OkReadsTypedValuesAndRowChecksIntoThePeakTable) {
  TPeakEditor editor(ws);
  editor.SetUp();
  TPeakRowModel& row2 = editor.Model().Row(2);
  row2.Field(Col::Position) = "  23.5xyz";
  // Text without a number reads as 0; the old intensity of 200 is not kept.
  row2.Field(Col::Intensity) = "not a number";
  row2.Field(Col::Area) = "999";                          // Area is shown, never read
  row2.Field(Col::WhmLeft) = "0.1234567890123456789999";  // only 19 characters count
  editor.Model().BackgroundFields[2] = "1e1";
  // Rows count from 1 but background entries from 0. Position of peak 2 goes from off to on, and
  // the x term of the background from on to off.
  editor.Command(Cmd::ToggleRefine(2, Ref::Position));
  editor.Command(Cmd::ToggleBackgroundRefine(2));
  EXPECT_EQ(editor.Command(Cmd::Ok()), TPeakCommandResult::Close);
  EXPECT_TRUE(editor.Accepted());

  const TPeak& p = ws.Fit.Peaks[1];
  EXPECT_FLOAT_EQ(p.Position, 23.5f);
  EXPECT_EQ(p.Intensity, 0);
  // Still the fixture's 7 · 2, not the typed 999.
  EXPECT_FLOAT_EQ(p.Area, 14);
  // The 19 characters are "0." and 17 digits.
  EXPECT_FLOAT_EQ(p.WhmLeft, 0.12345678901234567f);
  EXPECT_TRUE(p.RefinePosition);
  EXPECT_FLOAT_EQ(ws.Fit.Background[2], 10);
  EXPECT_FALSE(ws.Fit.BackgroundRefine[2]);
  // The parameter vector is rebuilt: peak 2's position and the background after four peaks.
  EXPECT_FLOAT_EQ(ws.Fit.Params[8], 23.5f);
  // Params counts from 1 with six entries per peak: peak 2's position is 6 + 2 = 8. After 4 · 6 =
  // 24 peak entries the background starts at 25, which puts its entry 2 at 27.
  EXPECT_FLOAT_EQ(ws.Fit.Params[27], 10);
}

// A deletion closes the gap in the peak table and rewrites the rows from it, while each row keeps
// its own refine checks. The flags of a moved peak are therefore those of its new row.
TEST_F(PeakEditorTest, DeletingAMiddlePeakMovesValuesButRefineChecksStayWithTheRows) {
  TPeakEditor editor(ws);
  editor.SetUp();
  TPeakEditorModel& m = editor.Model();
  m.Row(4).Field(Col::Position) = "44.25";  // typed in row 4 before the deletion: moves with its peak
  // A copy, since the deletion below works on the same model.
  const std::array<bool, kRefineColumns> row2Checks = m.Row(2).Refines;
  const bool row3LeftWidth = m.Row(3).Refine(Ref::WhmLeft);

  EXPECT_EQ(editor.Command(Cmd::DeletePeak(2)), TPeakCommandResult::Refresh);

  // The count drops at once; a deletion does not wait for Ok.
  EXPECT_EQ(ws.Fit.PeakCount, 3);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].Position, 23);  // the former peak 3
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].Intensity, 300);
  // The area moves along with its peak although its field is never read, so it must be carried
  // over in the table itself.
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].Area, 21);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[2].Position, 44.25f);  // the former peak 4
  EXPECT_EQ(m.Row(2).Field(Col::Position), " 23.000");
  EXPECT_EQ(m.Row(3).Field(Col::Position), " 44.250");
  EXPECT_EQ(m.Row(4).Field(Col::Position), "");
  // The entry freed at the end is cleared, so the old peak 4 does not remain there as a duplicate.
  EXPECT_EQ(ws.Fit.Peaks[3].Position, 0);

  EXPECT_EQ(m.Row(2).Refines, row2Checks);
  EXPECT_EQ(m.Row(3).Refine(Ref::WhmLeft), row3LeftWidth);
  EXPECT_FALSE(ws.Fit.Peaks[1].RefineWhmLeft);  // row 2 had it off; the former peak 3 had it on
  EXPECT_FALSE(m.Row(4).Pressed);

  // The entries are tied to their rows again: what row 2 shows now is read into entry 1.
  m.Row(2).Field(Col::Position) = "25.5";
  EXPECT_EQ(editor.Command(Cmd::Ok()), TPeakCommandResult::Close);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].Position, 25.5f);
  // Ok reads row 3 again from its rewritten text " 44.250", and the value survives the round trip.
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[2].Position, 44.25f);
}

// The edges of deletion: a row without a peak, the last peak, an empty table and row numbers that
// do not exist.
TEST_F(PeakEditorTest, DeletingTheLastPeakOrOneBeyondIt) {
  TPeakEditor editor(ws);
  editor.SetUp();
  // Row 6 exists and has a button, so the command is answered with Refresh even though the table
  // stays as it is.
  EXPECT_EQ(editor.Command(Cmd::DeletePeak(6)), TPeakCommandResult::Refresh);  // peak 6 of 4: nothing
  EXPECT_EQ(ws.Fit.PeakCount, 4);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[3].Position, 24);

  // Nothing follows the last peak, so nothing moves up: its entry is cleared and its neighbour
  // keeps position 23.
  editor.Command(Cmd::DeletePeak(4));  // peak 4 of 4
  EXPECT_EQ(ws.Fit.PeakCount, 3);
  EXPECT_EQ(ws.Fit.Peaks[3].Position, 0);
  EXPECT_EQ(editor.Model().Row(4).Field(Col::Position), "");
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[2].Position, 23);

  // Three peaks are left for five commands; the last two find none, and the count must stop at 0
  // and not go negative.
  for (int i = 0; i < 5; ++i) editor.Command(Cmd::DeletePeak(1));
  EXPECT_EQ(ws.Fit.PeakCount, 0);
  // Rows outside 1..10 name no button: nothing happens.
  for (int row : {0, 11}) EXPECT_EQ(editor.Command(Cmd::DeletePeak(row)), TPeakCommandResult::None);
}

// Locking and unlocking act on all ten rows, in use or not, and leave the background checks alone
// in both directions.
TEST_F(PeakEditorTest, LockAllThenOkClearsEveryRefineFlagButTheBackgroundOnes) {
  TPeakEditor editor(ws);
  editor.SetUp();
  editor.Command(Cmd::LockAll());
  for (const TPeakRowModel& row : editor.Model().Rows) EXPECT_FALSE(row.Pressed);
  editor.Command(Cmd::Ok());
  // Runs over unused entries too, since Ok carries the checks of those rows into the table as
  // well.
  for (int e = 0; e < kMaxPeaks; ++e) {
    const TPeak& p = ws.Fit.Peaks[e];
    EXPECT_EQ(p.RefinePosition + p.RefineIntensity + p.RefineWhmLeft + p.RefineWhmRight + p.RefineExpoLeft +
                  p.RefineExpoRight,
              0)
        << e;
  }
  // Same as the fixture's {0, 1, 1, 1}.
  for (int b = 0; b < 4; ++b) EXPECT_EQ(ws.Fit.BackgroundRefine[b], b > 0) << b;
  // LockAll clears the checks but does not flip the row's own toggle, so the toggle may differ
  // from what the row shows.
  EXPECT_TRUE(ws.Fit.RowToggle[0]);

  editor.Command(Cmd::UnlockAll());
  for (const TPeakRowModel& row : editor.Model().Rows) {
    for (bool refine : row.Refines) EXPECT_TRUE(refine);
    EXPECT_TRUE(row.Pressed);
  }
  // Off since the fixture; UnlockAll must not switch it on.
  EXPECT_FALSE(editor.Model().BackgroundRefines[0]);
}

TEST_F(PeakEditorTest, RefineRowAndColumnButtons) {
  TPeakEditor editor(ws);
  editor.SetUp();
  // A reference and not a copy, so each check below sees the model as the latest command left it.
  const TPeakEditorModel& m = editor.Model();
  // Row 10 holds no peak here, yet its checks can be toggled like those of a row in use.
  editor.Command(Cmd::ToggleRefine(10, Ref::ExpoRight));
  EXPECT_TRUE(m.Row(10).Refine(Ref::ExpoRight));
  editor.Command(Cmd::ToggleRefine(10, Ref::ExpoRight));
  EXPECT_FALSE(m.Row(10).Refine(Ref::ExpoRight));

  // Row 2's "x" with its toggle at 1 unchecks the row, a second press checks all six.
  editor.Command(Cmd::ToggleRow(2));
  // The toggle lives in the workspace and flips with the press, without Ok. The toggle decides
  // what the press does, not the checks shown: row 2 starts with a mixture and still ends up all
  // off.
  EXPECT_FALSE(ws.Fit.RowToggle[1]);
  for (bool refine : m.Row(2).Refines) EXPECT_FALSE(refine);
  EXPECT_FALSE(m.Row(2).Pressed);
  editor.Command(Cmd::ToggleRow(2));
  EXPECT_TRUE(ws.Fit.RowToggle[1]);
  for (bool refine : m.Row(2).Refines) EXPECT_TRUE(refine);
  EXPECT_TRUE(m.Row(2).Pressed);

  // "+" and "-" of the left exponent column.
  editor.Command(Cmd::ColumnAll(Ref::ExpoLeft, true));
  for (const TPeakRowModel& row : m.Rows) EXPECT_TRUE(row.Refine(Ref::ExpoLeft));
  editor.Command(Cmd::ColumnAll(Ref::ExpoLeft, false));
  for (const TPeakRowModel& row : m.Rows) EXPECT_FALSE(row.Refine(Ref::ExpoLeft));
  EXPECT_TRUE(m.Row(2).Refine(Ref::ExpoRight));  // the other columns are untouched
}

// A width of exactly 0 passes the check for negative widths and fails later, when the parameters
// are rebuilt and K divides by the squared width. The editor reports Fault and CMEditPeaks turns
// that into the message box.
TEST_F(PeakEditorTest, ZeroWidthInUseClosesWithTheRecommendation) {
  ScriptedPlatform platform;
  platform.MessageAnswers.push_back(TMsgResult::Ok);
  // The callback plays the user: it receives the open editor, types into the model and sends
  // commands. CMEditPeaks does the rest once it returns.
  CMEditPeaks(ws, platform, [](TPeakEditor& editor) {
    editor.Model().Row(2).Field(Col::WhmLeft) = "0";
    editor.Model().Row(1).Field(Col::Position) = "30.5";
    // Row 1 is valid and is read before the rebuild fails, which is why its 30.5 is found in the
    // table afterwards.
    EXPECT_EQ(editor.Command(Cmd::Ok()), TPeakCommandResult::Fault);
  });
  // An ASSERT, because the lines below index Messages[0] and must not run on an empty list.
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, kPeakFaultText);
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
    int Row;
    TPeakColumn Column;
    const char* Text;
    const char* Message;
  };
  // One case for each checked column: two negative half widths, an exponent below the lower limit
  // of 0.8 and one above the upper limit of 100. The four rows are all in use.
  const TCase cases[] = {
      {2, Col::WhmLeft, "-0.1", "WHMLeft of peak 2 is negative.\nHalf widths must be positive!"},
      {4, Col::WhmRight, "-.05", "WHMRight of peak 4 is negative.\nHalf widths must be positive!"},
      {1, Col::ExpoLeft, "0.6", "Expo_left of peak 1 is 0.6.\nExponents must lie between 0.8 and 100!"},
      {3, Col::ExpoRight, "150", "Expo_r of peak 3 is 150.\nExponents must lie between 0.8 and 100!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // The previous case ended with an accepted Ok that changed the workspace, so each case starts
    // from fresh fixture values.
    SetUp();
    const auto before = ws.Fit.Peaks;
    ScriptedPlatform platform;
    bool closed = true;
    CMEditPeaks(ws, platform, [&](TPeakEditor& editor) {
      editor.Model().Row(c.Row).Field(c.Column) = c.Text;
      // None means the dialog stays open: the same editor goes on to take the correction and a
      // second Ok.
      EXPECT_EQ(editor.Command(Cmd::Ok()), TPeakCommandResult::None);
      EXPECT_EQ(editor.Refusal(), c.Message);
      // 0.9 is valid both as a half width and as an exponent, so one correction serves all four
      // cases.
      editor.Model().Row(c.Row).Field(c.Column) = "0.9";  // corrected: accepted
      closed = editor.Command(Cmd::Ok()) == TPeakCommandResult::Close;
    });
    // Exactly one message: the refusal shows it, and the accepted second Ok adds none.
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
    // PeakCount is 4, so 0.2 in row 6 goes through although it lies below the limit of 0.8.
    editor.Model().Row(6).Field(Col::ExpoLeft) = "0.2";
    EXPECT_EQ(editor.Command(Cmd::Ok()), TPeakCommandResult::Close);
  });
  EXPECT_TRUE(platform.Messages.empty());
}

// The parameter vector is built from peaks in use, here 1 to 4, so row 5's zero width never
// becomes a divisor.
TEST_F(PeakEditorTest, ZeroWidthOutsideTheRowsInUseIsFine) {
  ScriptedPlatform platform;
  CMEditPeaks(ws, platform, [](TPeakEditor& editor) {
    editor.Model().Row(5).Field(Col::WhmLeft) = "0";
    EXPECT_EQ(editor.Command(Cmd::Ok()), TPeakCommandResult::Close);
  });
  EXPECT_TRUE(platform.Messages.empty());
  // An accepted edit repaints once.
  EXPECT_EQ(platform.Repaints, 1);
}

// Leaves the dialog without sending Ok. The deletion has already changed the table by then, while
// the later typing exists only in the model.
TEST_F(PeakEditorTest, ClosingWithoutOkKeepsOnlyTheDeletions) {
  ScriptedPlatform platform;
  CMEditPeaks(ws, platform, [](TPeakEditor& editor) {
    editor.Model().Row(1).Field(Col::Position) = "50";
    editor.Command(Cmd::DeletePeak(4));
    // Typed after the deletion, so no command reads it any more and the table keeps 100.
    editor.Model().Row(1).Field(Col::Intensity) = "5";
  });
  EXPECT_EQ(ws.Fit.PeakCount, 3);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[0].Intensity, 100);
}

}  // namespace
}  // namespace oreval
