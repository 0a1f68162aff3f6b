// The main window's small commands and the start-up order, driven headless.
#include "core/main_commands.h"

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/numtext.h"
#include "core/settings.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Calls the main window's command functions directly on a Workspace and checks the fields they
// change. ScriptedPlatform stands in for the windows: it gives the queued answers to message boxes
// and records messages, help requests and window requests for comparison. This function supplies
// the starting state of the abandon tests, a finished fit with three peaks, while the other tests
// begin with a new Workspace. Start-up and exit take callbacks, through which the tests see the
// order of the steps and the state between them.
Workspace FittedWorkspace() {
  Workspace ws;
  ws.Scan.Count = 300;
  ws.State.NoData = 0;
  ws.Fit.NoRange = 0;
  ws.Fit.PeakCount = 3;
  ws.Fit.Peaks[1].Position = 42.5f;
  ws.Fit.PeakFlags = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  ws.State.StatusText = PaddedStatus(kPromptFitDone);
  return ws;
}

TEST(AbandonFit, YesClearsThePeakSetButKeepsScanAndEntries) {
  Workspace ws = FittedWorkspace();
  ScriptedPlatform platform;
  // The answer has to be queued before the command runs, because the command asks its question
  // during the call.
  platform.MessageAnswers.push_back(TMsgResult::Yes);
  CMAbandonFit(ws, platform);

  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "This will erase all parameters...\nProceed?");
  EXPECT_EQ(platform.Messages[0].Caption, "Warning!");
  EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Question);
  EXPECT_EQ(platform.Messages[0].Buttons, TMsgButtons::YesNo);
  EXPECT_TRUE(platform.Messages[0].SystemModal);
  EXPECT_EQ(ws.Fit.NoRange, 1);
  EXPECT_EQ(ws.Fit.PeakCount, 0);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus(kPromptDefineRange));
  // The initialiser sets the first flag and leaves the rest false, so a cleared peak set still has
  // its first flag on.
  EXPECT_EQ(ws.Fit.PeakFlags, (std::array<bool, kMaxPeaks>{true}));
  EXPECT_EQ(ws.Scan.Count, 300);
  // The stored peak entry survives; only the count of 0 says that it is no longer in use.
  EXPECT_EQ(ws.Fit.Peaks[1].Position, 42.5f);
}

TEST(AbandonFit, NoChangesNothing) {
  Workspace ws = FittedWorkspace();
  ScriptedPlatform platform;
  platform.MessageAnswers.push_back(TMsgResult::No);
  CMAbandonFit(ws, platform);
  EXPECT_EQ(ws.Fit.NoRange, 0);
  EXPECT_EQ(ws.Fit.PeakCount, 3);
  EXPECT_EQ(ws.Fit.PeakFlags[2], 1);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus(kPromptFitDone));
}

TEST(DataSpacing, EachCommandSetsItsSpacingAndOthersAreRefused) {
  const std::pair<int, int> cases[] = {{601, 1}, {602, 2}, {603, 5}, {604, 10}, {605, 20}};
  for (const auto& [id, spacing] : cases) {
    Workspace ws;
    // 7 is none of the offered spacings, so the value found afterwards must have been set by the
    // command.
    ws.Fit.DataSpacing = 7;
    EXPECT_TRUE(CMDataSpacing(ws, id)) << id;
    EXPECT_EQ(ws.Fit.DataSpacing, spacing) << id;
  }
  Workspace ws;
  // 600 and 606 lie just outside the accepted 601 to 605. A refused command returns false and
  // leaves the initial spacing of 1.
  EXPECT_FALSE(CMDataSpacing(ws, 600));
  EXPECT_FALSE(CMDataSpacing(ws, 606));
  EXPECT_EQ(ws.Fit.DataSpacing, 1);
}

TEST(Wavelength, EachChoiceSetsOnlyLambdaMean) {
  const struct {
    TWavelengthChoice Choice;
    float LambdaMean;
  } cases[] = {
      {{TAnode::Copper, TKLine::Alpha1}, 1.540562f},   {{TAnode::Copper, TKLine::Alpha2}, 1.544390f},
      {{TAnode::Molybdenum, TKLine::Alpha}, 0.71073f}, {{TAnode::Cobalt, TKLine::Alpha2}, 1.792850f},
      {{TAnode::Iron, TKLine::Alpha}, 1.937355f},      {{TAnode::Chromium, TKLine::Alpha1}, 2.2897f},
  };
  for (const auto& c : cases) {
    Workspace ws;
    ChooseWavelength(ws, c.Choice);
    EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, c.LambdaMean) << WavelengthText(c.Choice);
    // The two single wavelengths keep their initial values whichever anode is chosen; only the
    // mean follows the choice.
    EXPECT_EQ(ws.Scan.Lambda1, 1.540562f);
    EXPECT_EQ(ws.Scan.Lambda2, 1.544390f);
  }
  EXPECT_STREQ(WavelengthText({TAnode::Chromium, TKLine::Alpha1}), "2.28970");
}

TEST(FileOptions, OkStoresTheChosenCodeOrOne) {
  Workspace ws;
  for (const int code : {7, 14, 18}) {
    AcceptFileOptionsDialog(ws, code);
    EXPECT_EQ(ws.Scan.FileFormat, code);
  }
  // No selection stores 1. The loop left 18 behind, so the 1 must have been written by this call.
  AcceptFileOptionsDialog(ws, std::nullopt);
  EXPECT_EQ(ws.Scan.FileFormat, 1);
}

TEST(Help, CommandsOpenContentsKeywordAndContextTen) {
  ScriptedPlatform platform;
  CMHelpIndex(platform);
  CMHelpKeyword(platform);
  CMHelpContext(platform);
  // Stops the test before the indexing below if a request is missing.
  ASSERT_EQ(platform.HelpRequests.size(), 3u);
  EXPECT_EQ(platform.HelpRequests[0].first, THelpRequest::Contents);
  EXPECT_EQ(platform.HelpRequests[1].first, THelpRequest::Keyword);
  EXPECT_EQ(platform.HelpRequests[2], std::make_pair(THelpRequest::Context, 10));
}

TEST(ReturnToScanView, ParksTheFitGraphicsAndHidesTheSideWindows) {
  Workspace ws;
  ws.State.FitShown = 1;
  ScriptedPlatform platform;
  ReturnToScanView(ws, platform);
  EXPECT_EQ(ws.State.FitShown, 0);
  using W = TChildWindow;
  using S = TWindowShow;
  // The comparison covers the order as well as the content. The fit graphics window is parked
  // while the other three are hidden.
  const std::vector<std::pair<W, S>> expected = {
      {W::FitGraphics, S::Parked}, {W::Results, S::Hide}, {W::SingleLinePlot, S::Hide}, {W::MultipleLinePlot, S::Hide}};
  EXPECT_EQ(platform.WindowRequests, expected);
}

TEST(Clock, TwoDigitFieldsWithTheirBlanks) {
  EXPECT_EQ(ClockText(9, 5, 3), " 09:05:03  ");
  EXPECT_EQ(ClockText(23, 59, 59), " 23:59:59  ");
}

TEST(Startup, FirstPaintPrecedesSettingsWhichPrecedeHelpAboutAndArrays) {
  TempDir dir;
  dir.Write("oreval.ini", "[Oreval]\nLambda1=1.6\nFileFormat=9\n");
  Workspace ws;
  ScriptedPlatform platform;
  std::vector<std::string> order;
  TStartupHooks hooks;
  hooks.FirstPaint = [&] {
    order.push_back("paint");
    EXPECT_EQ(ws.State.PaintHold, 0);
    EXPECT_EQ(ws.Scan.Path, "scan.xy");
    EXPECT_EQ(ws.State.StartupLoad, 2);
    ws.Scan.Lambda1 = 2.0f;  // as a restored fit would
  };
  hooks.ShowAbout = [&] {
    order.push_back("about");
    EXPECT_EQ(platform.HelpRequests.size(), 1u) << "the version check comes before the About box";
  };
  std::string workingDir = dir.Path();
  workingDir.pop_back();
  RunStartup(ws, platform, workingDir, {"scan.xy", "-t", "3"}, hooks);

  EXPECT_EQ(order, (std::vector<std::string>{"paint", "about"}));
  EXPECT_EQ(ws.Settings.StartDir, dir.Path());
  EXPECT_FLOAT_EQ(ws.Scan.Lambda1, 1.6f);
  EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, (2 * 1.6f + 1.544390f) / 3);
  EXPECT_EQ(ws.Scan.FileFormat, 3) << "the command line's format wins over the settings file";
  ASSERT_EQ(platform.HelpRequests.size(), 1u);
  EXPECT_EQ(platform.HelpRequests[0], std::make_pair(THelpRequest::Context, 18));
}

TEST(Exit, WritesTheSettingsAndSavesFitsOnlyWithData) {
  TempDir dir;
  Workspace ws;
  ws.Settings.StartDir = dir.Path();
  int saves = 0;
  // A new Workspace has no data, so the save callback must not run here, although the settings are
  // written.
  RunExit(ws, [&] { ++saves; });
  EXPECT_EQ(saves, 0);
  ws.State.NoData = 0;
  RunExit(ws, [&] { ++saves; });
  EXPECT_EQ(saves, 1);
  Workspace reread;
  reread.Settings.StartDir = dir.Path();
  // 11 differs from the 2 that was saved, so reading 2 back proves that the value came from the
  // file.
  reread.Scan.FileFormat = 11;
  ReadSettings(reread);
  EXPECT_EQ(reread.Scan.FileFormat, 2);
}

}  // namespace
}  // namespace oreval
