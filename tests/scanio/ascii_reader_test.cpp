// The two-column ASCII reader and the load commands around it.
#include "scanio/ascii_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "scanio/load_driver.h"
#include "tests/scanio/read_text.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Feeds small texts to the two-column reader and then drives the load commands on top of it with a
// scripted platform. The reader tests look at the pairs, the range derived from them and what is
// left behind the last pair. The command tests queue the answers of the file dialog beforehand,
// run a command and inspect the workspace and the recorded messages. Most of them use these five
// pairs, whose third-last angle 10.04 differs from the last one, 10.08, so the two cannot be
// confused.
constexpr const char* kFivePairs = "10 100\n10.02 120\n10.04 130\n10.06 110\n10.08 90\n";

bool Read(Workspace& ws, const std::string& text) { return testing::ReadText(&ReadAsciiScan, ws, text); }

// One spelling of the five pairs, with the name of its test case.
struct LayoutCase {
  const char* Name;
  const char* Text;
};

class AsciiLayouts : public ::testing::TestWithParam<LayoutCase> {};

// However the numbers are spread over lines, the same five pairs come out.
TEST_P(AsciiLayouts, GiveTheFivePairs) {
  Workspace ws;
  ASSERT_TRUE(Read(ws, GetParam().Text));
  EXPECT_EQ(ws.Scan.Count, 5);
  EXPECT_FLOAT_EQ(ws.Scan.FirstAngle, 10.0f);
  EXPECT_FLOAT_EQ(ws.Scan.LastAngle, 10.04f) << "the third-last angle";
  EXPECT_NEAR(ws.Scan.Step, 0.02f, 1e-5);
  const float angles[] = {10, 10.02f, 10.04f, 10.06f, 10.08f};
  const float counts[] = {100, 120, 130, 110, 90};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(ws.Scan.Angles[i], angles[i]) << i;
    EXPECT_FLOAT_EQ(ws.Scan.Intensities[i], counts[i]) << i;
  }
}

// Line breaks do not matter, only the sequence of numbers. One text lacks its final line end, one
// has an eleventh number without a partner, and one has "end 5 5", where the word must end reading
// so that the 5 5 behind it is not taken as a sixth pair.
INSTANTIATE_TEST_SUITE_P(
    Spreads, AsciiLayouts,
    ::testing::Values(LayoutCase{"TwoPerLine", kFivePairs},
                      LayoutCase{"CrLf", "10 100\r\n10.02 120\r\n10.04 130\r\n10.06 110\r\n10.08 90\r\n"},
                      LayoutCase{"OnePerLine", "10\n100\n10.02\n120\n10.04\n130\n10.06\n110\n10.08\n90"},
                      LayoutCase{"FourPerLine", "10 100 10.02 120\n10.04\t130 10.06 110\n10.08 90\n"},
                      LayoutCase{"OddTrailingAngleIgnored",
                                 "10 100\n10.02 120\n10.04 130\n10.06 110\n10.08 90\n10.10\n"},
                      LayoutCase{"StopsAtText", "10 100\n10.02 120\n10.04 130\n10.06 110\n10.08 90\nend 5 5\n"}),
    CaseName{});

TEST(AsciiReader, ALastValueWithoutPartnerAndStaleEntriesLeaveNoTrace) {
  Workspace ws;
  // Index 5 is the first slot after five pairs. Both the leftovers planted here and the unpaired
  // 10.10 would show up there.
  ws.Scan.Angles[5] = 99;
  ws.Scan.Intensities[5] = -7;
  ASSERT_TRUE(Read(ws, std::string(kFivePairs) + "10.10\n"));
  EXPECT_EQ(ws.Scan.Count, 5);
  EXPECT_EQ(ws.Scan.Angles[5], 0.0f);
  EXPECT_EQ(ws.Scan.Intensities[5], 0.0f);
}

TEST(AsciiReader, StopsAtTheCapacityAndSaysSo) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += std::to_string(i) + " 1\n";
  Workspace ws;
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadText(&ReadAsciiScan, ws, text, &platform));
  EXPECT_EQ(ws.Scan.Count, 32767);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[32766], 32766.0f);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[32767], 0.0f);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_NE(platform.Messages[0].Text.find(CutNote(32767)), std::string::npos);
}

TEST(AsciiReader, FewPairsKeepTheRangeInsideThisLoad) {
  Workspace ws;
  // With two pairs there is no third-last angle, so the last angle has to be that of the final
  // pair, 6. The values planted at 2 and 3 would betray a range taken from beyond the count.
  ws.Scan.Angles[2] = 99;  // stale entries from an earlier scan must not become the range
  ws.Scan.Angles[3] = 100;
  ASSERT_TRUE(Read(ws, "5 1\n6 2\n"));
  EXPECT_EQ(ws.Scan.Count, 2);
  EXPECT_FLOAT_EQ(ws.Scan.FirstAngle, 5);
  EXPECT_FLOAT_EQ(ws.Scan.LastAngle, 6);
  EXPECT_FLOAT_EQ(ws.Scan.Step, 1);
  Workspace empty;
  // Text before the first number stops reading at once, so the valid pair on the next line does
  // not count and the load is refused.
  EXPECT_FALSE(Read(empty, "angle intensity\n5 1\n"));
  EXPECT_EQ(empty.Scan.Count, 0);
}

// Each test gets its own directory with a valid scan, and format 3, which reads it as two-column
// text.
class LoadCommands : public ::testing::Test {
 protected:
  TempDir Dir;
  Workspace Ws;
  ScriptedPlatform Platform;
  void SetUp() override {
    Dir.Write("five.xy", kFivePairs);
    Ws.Scan.FileFormat = 3;
    Ws.Scan.Dir = Dir.Path();
  }
};

TEST_F(LoadCommands, LoadNewChoosesTheFileAndResetsTheFit) {
  // Leftovers of an earlier fit, so that the resets checked below are real changes.
  Ws.Fit.PeakCount = 3;
  Ws.Fit.PeakFlags = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  Ws.State.FitShown = true;
  Platform.FileAnswers.push_back(Dir.File("five.xy"));
  int adjusted = 0;
  CMLoadNew(Ws, Platform, [&] { ++adjusted; });
  ASSERT_EQ(Platform.FileDialogs.size(), 1u);
  EXPECT_EQ(Platform.FileDialogs[0].Caption, "Load a File:");
  EXPECT_EQ(Platform.FileDialogs[0].Pattern, "*");
  EXPECT_EQ(Ws.State.NoData, 0);
  EXPECT_EQ(Ws.Scan.Count, 5);
  EXPECT_EQ(Ws.Fit.PeakCount, 0);
  EXPECT_EQ(Ws.Fit.PeakFlags, (std::array<bool, 10>{true}));
  EXPECT_EQ(Ws.State.FitShown, 0);
  // The bounds are filled in, yet the flag still says that no range has been chosen, in line with
  // the status text asking for one.
  EXPECT_EQ(Ws.Fit.NoRange, 1);
  EXPECT_FLOAT_EQ(Ws.Fit.FitLow, 10.0f) << "the range starts as the whole scan";
  // The fit range reaches the last angle, 10.08, while the display below ends at the third-last,
  // 10.04.
  EXPECT_FLOAT_EQ(Ws.Fit.FitHigh, 10.08f);
  EXPECT_FLOAT_EQ(Ws.State.DispXMin, 10.0f);
  EXPECT_FLOAT_EQ(Ws.State.DispXMax, 10.04f);
  EXPECT_EQ(adjusted, 1);
  EXPECT_EQ(Ws.State.StatusText, PaddedStatus("Define the fitting range!  <F8>"));
  EXPECT_EQ(Ws.Scan.Stem, "five");
  EXPECT_EQ(Ws.Scan.Ext, ".xy");
  EXPECT_NE(Platform.Captions.back().find(Dir.File("five.xy")), std::string::npos);
}

TEST_F(LoadCommands, LoadRetainKeepsPeaksAndRange) {
  Ws.Fit.PeakCount = 2;
  Ws.Fit.PeakFlags = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  Ws.Fit.FitLow = 10.01f;
  Ws.Fit.FitHigh = 10.07f;
  Ws.Fit.NoRange = false;
  Ws.State.FitShown = true;
  Platform.FileAnswers.push_back(Dir.File("five.xy"));
  CMLoadRetain(Ws, Platform);
  EXPECT_EQ(Ws.State.NoData, 0);
  EXPECT_EQ(Ws.Fit.PeakCount, 2);
  EXPECT_EQ(Ws.Fit.PeakFlags[1], 1);
  EXPECT_FLOAT_EQ(Ws.Fit.FitLow, 10.01f);
  EXPECT_FLOAT_EQ(Ws.Fit.FitHigh, 10.07f);
  // The old bounds survive, but the flag is raised again, so they no longer count as chosen for
  // the new scan.
  EXPECT_EQ(Ws.Fit.NoRange, 1);
  EXPECT_EQ(Ws.State.FitShown, 0);
}

TEST_F(LoadCommands, CancelOrARefusedFileKeepsTheLoadedScanAndItsFit) {
  Platform.FileAnswers.push_back(Dir.File("five.xy"));
  CMLoadNew(Ws, Platform);
  Ws.Fit.PeakCount = 2;
  Ws.Fit.FitLow = 10.01f;
  // Snapshot taken after the fit values were changed, as the reference for the failed loads that
  // follow.
  const Workspace loaded = Ws;
  Dir.Write("words.txt", "no numbers here\n");
  const struct {
    const char* Name;
    std::optional<std::string> Answer;
    const char* Reason;  // in the message naming the file; none after a cancel
  } cases[] = {
      {"cancel", std::nullopt, nullptr},
      {"missing", Dir.File("missing.xy"), "cannot be opened"},
      {"directory", Dir.Path(), "cannot be opened"},
      {"not a scan", Dir.File("words.txt"), kAsciiNoPairsText},
  };
  using Command = void (*)(Workspace&, oreval::Platform&, const TDisplayAdjust&);
  // Both commands run on the same workspace without a reload in between, so damage done by one
  // failure would also show in the cases after it. The third argument is spelled out because a
  // function pointer carries no default arguments.
  for (Command command : {Command{CMLoadNew}, Command{CMLoadRetain}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Name);
      // Cleared so that the single message expected below belongs to this case.
      Platform.Messages.clear();
      Platform.FileAnswers.push_back(c.Answer);
      command(Ws, Platform, {});
      EXPECT_EQ(Ws.State.NoData, 0);
      EXPECT_EQ(Ws.Scan.Count, 5);
      EXPECT_EQ(Ws.Scan.Angles, loaded.Scan.Angles);
      EXPECT_EQ(Ws.Scan.Path, loaded.Scan.Path);
      EXPECT_EQ(Ws.Scan.Stem, "five");
      EXPECT_EQ(Ws.Fit.PeakCount, 2);
      EXPECT_FLOAT_EQ(Ws.Fit.FitLow, 10.01f);
      if (!c.Reason) {
        EXPECT_TRUE(Platform.Messages.empty());
        continue;
      }
      ASSERT_EQ(Platform.Messages.size(), 1u);
      // Searching backwards from position 0 can match only at the start, so the message must open
      // with the path on a line of its own.
      EXPECT_EQ(Platform.Messages[0].Text.rfind(*c.Answer + "\n", 0), 0u) << Platform.Messages[0].Text;
      EXPECT_NE(Platform.Messages[0].Text.find(c.Reason), std::string::npos) << Platform.Messages[0].Text;
      EXPECT_NE(Ws.State.StatusText.find(*c.Answer + " was not loaded"), std::string::npos);
    }
  }
}

// With nothing loaded before there is nothing to keep: the workspace stays marked as empty, and
// the failure is still reported once.
TEST_F(LoadCommands, ARefusedFirstLoadLeavesNoData) {
  Platform.FileAnswers.push_back(Dir.File("missing.xy"));
  CMLoadNew(Ws, Platform);
  EXPECT_EQ(Ws.State.NoData, 1);
  EXPECT_EQ(Ws.Scan.Count, 0);
  EXPECT_EQ(Platform.Messages.size(), 1u);
}

TEST_F(LoadCommands, DroppedFileIsReadWithTheCurrentFormatAndNoDialog) {
  // The extension must not matter; the format already set in the workspace picks the reader.
  Dir.Write("looks_binary.raw", kFivePairs);
  LoadDroppedFile(Ws, Platform, Dir.File("looks_binary.raw"));
  EXPECT_TRUE(Platform.FileDialogs.empty());
  EXPECT_EQ(Ws.State.NoData, 0);
  EXPECT_EQ(Ws.Scan.Count, 5);
  // The mark for a name given in advance must be down again afterwards, or the next load would
  // skip its dialog.
  EXPECT_EQ(Ws.State.FileNameGiven, 0);
}

TEST_F(LoadCommands, FormatWithoutReaderSaysSo) {
  Ws.Scan.FileFormat = 99;
  Ws.State.FileNameGiven = true;
  Ws.Scan.Path = Dir.File("five.xy");
  CMLoadNew(Ws, Platform);
  EXPECT_EQ(Ws.State.NoData, 1);
  ASSERT_EQ(Platform.Messages.size(), 1u);
  EXPECT_NE(Platform.Messages[0].Text.find("No reader"), std::string::npos);
}

}  // namespace
}  // namespace oreval
