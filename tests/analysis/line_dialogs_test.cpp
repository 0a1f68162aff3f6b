// The line-analysis dialog rules and the Size/Strain commands, headless through the scripted platform.
#include "analysis/line_dialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "analysis/analysis_key.h"
#include "analysis/standard_file.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Runs the dialogs without a screen: a test fills a workspace, takes the field values a dialog
// would open with, edits them as a user would and passes them to the accept function or through
// the menu command. Commands receive the dialog as a callback whose result says whether it was
// accepted. A scripted platform records messages, prompts and window requests and plays back
// prepared answers, while a temporary directory stands in for the program directory. Peak and
// order toggles write to the workspace at once; other edits wait for acceptance.
std::string ReadAll(const std::string& path) {
  // Binary mode keeps line ends as they are, which the byte comparison of an untouched file relies
  // on. A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The base state passes the commands' entry checks: data are loaded and two peaks exist. Tests
// that want a refusal undo one of these. StartDir points at the temporary directory, so structure,
// order, step and standard files are looked up there.
struct LineDialogTest : ::testing::Test {
  Workspace ws;
  ScriptedPlatform platform;
  TempDir dir;
  void SetUp() override {
    ws.Settings.StartDir = dir.Path();
    ws.State.NoData = 0;
    ws.Fit.PeakCount = 2;
    ws.Fit.Peaks[0].Position = 28.4427f;
    ws.Fit.Peaks[1].Position = 47.3f;
  }
};

TEST_F(LineDialogTest, ClusterOpensOnTheWorkspace) {
  ws.Fit.PeakFlags = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  ws.LineAnalysis.ReflectionOrder = 3;
  dir.Write("quartz.str", "");
  dir.Write("ALPHA.STR", "");
  dir.Write("notes.txt", "");
  const TSingleLineFields fields = SingleLineDialogFields(ws);

  EXPECT_EQ(fields.PeakCount, 2);
  EXPECT_EQ(fields.PeakMarked, (std::array<bool, kMaxPeaks>{true, false})) << "peak 3 is no peak of this fit";
  EXPECT_EQ(fields.PeakPositions[0], "28.443");
  EXPECT_EQ(fields.PeakPositions[1], "47.300");
  EXPECT_EQ(fields.PeakPositions[2], "");
  EXPECT_EQ(fields.PeakPositions[9], "");
  EXPECT_EQ(fields.ReflectionOrder, "3");
  EXPECT_EQ(fields.Derivative.Order, "2");
  EXPECT_EQ(fields.Derivative.Points, "2");
  EXPECT_EQ(fields.StructureFiles, (std::vector<std::string>{"ALPHA.STR", "quartz.str"}));
  // Defaults: 512 points, 5 Å.
  EXPECT_EQ(fields.DataPoints, 512.0f);
  EXPECT_EQ(fields.Interval, 5.0f);

  // A setting that is no enabled choice shows no checked button.
  ws.LineAnalysis.DataPoints = 2048;
  ws.LineAnalysis.Interval = 7;
  EXPECT_EQ(SingleLineDialogFields(ws).DataPoints, std::nullopt);
  EXPECT_EQ(SingleLineDialogFields(ws).Interval, std::nullopt);
}

// The dialog after another scan was loaded and fitted: the new fit's peaks, not the earlier scan's positions
// left in the entries beyond the peak count, and order 1 rather than the order set for the earlier scan.
TEST_F(LineDialogTest, ClusterShowsTheCurrentFitNotThePreviousScans) {
  ws.Scan.Path = dir.File("first.xy");
  ws.Fit.PeakCount = 3;
  ws.Fit.Peaks[2].Position = 58.1f;
  TSingleLineFields first = SingleLineDialogFields(ws);
  first.ReflectionOrder = "3";
  AcceptSingleLineDialog(ws, first);
  EXPECT_EQ(SingleLineDialogFields(ws).ReflectionOrder, "3") << "the same scan keeps its order";

  ws.Scan.Path = dir.File("second.xy");
  ws.Fit.PeakCount = 1;
  ws.Fit.Peaks[0].Position = 30.5f;
  TSingleLineFields second = SingleLineDialogFields(ws);
  EXPECT_EQ(second.PeakCount, 1);
  EXPECT_EQ(second.PeakPositions[0], "30.500");
  EXPECT_EQ(second.PeakPositions[1], "");
  EXPECT_EQ(second.PeakPositions[2], "");
  EXPECT_EQ(second.ReflectionOrder, "1");
  const auto flags = ws.Fit.PeakFlags;
  ToggleSingleLinePeak(ws, second, 2);
  EXPECT_EQ(ws.Fit.PeakFlags, flags) << "a button beyond the fit's peaks does nothing";
}

TEST_F(LineDialogTest, ClusterOkayReadsFirstDigitsChoicesAndOrder) {
  TSingleLineFields fields = SingleLineDialogFields(ws);
  // The two derivative fields are read by their first character alone, so "3x" gives 3 and "12"
  // gives 1. The reflection order is parsed differently: its leading blank is skipped and " 2"
  // gives 2.
  fields.Derivative = {"3x", "12"};
  fields.ReflectionOrder = " 2";
  fields.DataPoints = 1024;
  fields.Interval = 2.5f;
  AcceptSingleLineDialog(ws, fields);
  EXPECT_EQ(ws.LineAnalysis.DerivOrder, 3);
  EXPECT_EQ(ws.LineAnalysis.DerivPoints, 1);
  EXPECT_EQ(ws.LineAnalysis.DataPoints, 1024);
  EXPECT_EQ(ws.LineAnalysis.Interval, 2.5f);
  EXPECT_EQ(ws.LineAnalysis.ReflectionOrder, 2);

  const struct {
    const char* Text;
    int16_t Value;
  } derivCases[] = {{"", 0}, {" 4", 0}, {"-1", 0}, {"9", 9}, {"a", 0}};
  for (const auto& c : derivCases) {
    TSingleLineFields again = SingleLineDialogFields(ws);
    again.Derivative.Points = c.Text;
    AcceptSingleLineDialog(ws, again);
    EXPECT_EQ(ws.LineAnalysis.DerivPoints, c.Value) << '"' << c.Text << '"';
  }
}

TEST_F(LineDialogTest, ClusterKeepsTheSettingsWithoutAnEnabledChoice) {
  ws.LineAnalysis.DataPoints = 300;
  ws.LineAnalysis.Interval = 7;
  // Fields opened on 300 and 7 carry no choice, and accepting them leaves both settings alone.
  // Opening and accepting the dialog therefore does not alter values it cannot show.
  AcceptSingleLineDialog(ws, SingleLineDialogFields(ws));
  EXPECT_EQ(ws.LineAnalysis.DataPoints, 300);
  EXPECT_EQ(ws.LineAnalysis.Interval, 7);

  // 2048 points would overrun the analysis arrays; values the groups do not offer change nothing either.
  TSingleLineFields fields = SingleLineDialogFields(ws);
  fields.DataPoints = 2048;
  fields.Interval = 3;
  AcceptSingleLineDialog(ws, fields);
  EXPECT_EQ(ws.LineAnalysis.DataPoints, 300);
  EXPECT_EQ(ws.LineAnalysis.Interval, 7);
}

TEST_F(LineDialogTest, SingleLineRefusesWithoutDataOrPeaks) {
  ws.State.NoData = 1;
  int dialogs = 0;
  // The comma expression counts the call and still reports acceptance, so a dialog that slipped
  // past the checks would show up both in the count and as a window request.
  auto runner = [&dialogs](TSingleLineFields&) { return ++dialogs, true; };
  CMSingleLine(ws, platform, runner);
  ws.State.NoData = 0;
  // Data are present again, so this call gets past the first check and reaches the one for peaks.
  ws.Fit.PeakCount = 0;
  CMSingleLine(ws, platform, runner);

  ASSERT_EQ(platform.Messages.size(), 2u);
  EXPECT_EQ(platform.Messages[0].Text, "No data loaded!\nUse <F5> and try again!");
  EXPECT_EQ(platform.Messages[1].Text, "No peaks selected!\nUse <F9>, make a fit, and try again!");
  for (const auto& m : platform.Messages) {
    EXPECT_EQ(m.Caption, "Error");
    EXPECT_EQ(m.Icon, TMsgIcon::Stop);
    EXPECT_TRUE(m.SystemModal);
  }
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(platform.WindowRequests.empty());
}

TEST_F(LineDialogTest, SingleLineTogglesStayOnCancelAndOkShowsTheWindow) {
  CMSingleLine(ws, platform, [this](TSingleLineFields& fields) {
    ToggleSingleLinePeak(ws, fields, 0);
    ToggleSingleLinePeak(ws, fields, 1);
    EXPECT_EQ(fields.PeakMarked[0], false);
    EXPECT_EQ(fields.PeakMarked[1], true);
    // kMaxPeaks is one past the last valid index; the call must leave the flags and the fields
    // unchanged.
    ToggleSingleLinePeak(ws, fields, kMaxPeaks);  // no such peak
    fields.Derivative.Points = "7";
    return false;  // cancelled
  });
  // Although the dialog was cancelled, both toggles stay in the workspace, while the edited "7" is
  // dropped and DerivPoints keeps its default of 2.
  EXPECT_FALSE(ws.Fit.PeakFlags[0]);
  EXPECT_TRUE(ws.Fit.PeakFlags[1]);
  EXPECT_EQ(ws.LineAnalysis.DerivPoints, 2);
  EXPECT_TRUE(platform.WindowRequests.empty());

  CMSingleLine(ws, platform, [this](TSingleLineFields& fields) {
    // The fields are built anew for this call, so the mark set in the cancelled dialog shows
    // again.
    EXPECT_EQ(fields.PeakMarked[1], true);
    fields.Derivative.Points = "12";
    AcceptSingleLineDialog(ws, fields);
    return true;
  });
  EXPECT_EQ(ws.LineAnalysis.DerivPoints, 1);
  ASSERT_EQ(platform.WindowRequests.size(), 1u);
  EXPECT_EQ(platform.WindowRequests[0], std::make_pair(TChildWindow::SingleLinePlot, TWindowShow::Maximized));
}

// Three stems with gaps: quartz lacks order 4, other lacks order 3 and b has order 1 alone. The
// gaps let the tests see what a box does when the wanted stem has no file for its order. The
// scan's stem decides the first choice.
struct MultipleDialogTest : LineDialogTest {
  void SetUp() override {
    LineDialogTest::SetUp();
    ws.Scan.Stem = "quartz";
    for (const char* name : {"quartz.f1", "quartz.f2", "quartz.f3", "other.f1", "other.f2", "other.f4", "b.f1"})
      dir.Write(name, "1\n0.5\n");
  }
};

TEST_F(MultipleDialogTest, BoxesFollowStemAndTheFirstOrder) {
  TMultipleLineFields fields = MultipleLineDialogFields(ws);
  // Box i lists the files ending in .f followed by i + 1, whatever their stem, so Entries[3] holds
  // other.f4 although the scan is quartz.
  EXPECT_EQ(fields.Entries[0], (std::vector<std::string>{"b.f1", "other.f1", "quartz.f1"}));
  EXPECT_EQ(fields.Entries[3], (std::vector<std::string>{"other.f4"}));
  EXPECT_EQ(fields.OrderFiles, (std::array<std::string, kMaxOrders>{"quartz.f1", "quartz.f2", "quartz.f3"}));
  EXPECT_EQ(fields.OrderUsed, (std::array<bool, kMaxOrders>{true, true, true, true, true, true}));

  // Choosing a file for the first order pulls the later boxes to the same stem where such a file
  // exists. Order 4, empty until now, gains other.f4.
  SelectOrderFile(fields, 0, "other.f1");
  EXPECT_EQ(fields.OrderFiles[0], "other.f1");
  EXPECT_EQ(fields.OrderFiles[1], "other.f2");
  EXPECT_EQ(fields.OrderFiles[2], "quartz.f3");  // no other.f3: the box keeps its choice
  EXPECT_EQ(fields.OrderFiles[3], "other.f4");
  // A later order moves only itself.
  SelectOrderFile(fields, 1, "quartz.f2");
  EXPECT_EQ(fields.OrderFiles, (std::array<std::string, kMaxOrders>{"other.f1", "quartz.f2", "quartz.f3", "other.f4"}));
}

TEST_F(MultipleDialogTest, FewerThanTwoOrdersKeepTheDialogOpen) {
  TMultipleLineFields fields = MultipleLineDialogFields(ws);
  fields.OrderFiles[1] = "";
  fields.OrderFiles[2] = "q";  // shorter than two characters
  // An order counts when its name has at least two characters, which leaves quartz.f1 alone here,
  // and the method needs two orders to separate size from strain.
  EXPECT_FALSE(AcceptMultipleLineDialog(ws, platform, fields));
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "At least two peaks necessary for Warren-Averbach");
  EXPECT_EQ(platform.Messages[0].Caption, "Sorry");
  EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Exclamation);
  // The refusal does not roll back: the orders found usable are already in the workspace and in
  // the open dialog's boxes.
  EXPECT_EQ(ws.LineAnalysis.OrderUsed, (std::array<bool, 6>{true, false, false, false, false, false}));
  EXPECT_EQ(fields.OrderUsed, ws.LineAnalysis.OrderUsed);

  // Cancelled through the command: no window.
  CMMultipleLine(ws, platform, [this](TMultipleLineFields& f) { return AcceptMultipleLineDialog(ws, platform, f); });
  EXPECT_TRUE(platform.WindowRequests.empty());
}

TEST_F(MultipleDialogTest, OrdersTwoAndFourTakeTheStepFileOfOrderTwo) {
  dir.Write("s.a3", "5.00978 56.2 2 1.541838");
  TMultipleLineFields fields = MultipleLineDialogFields(ws);
  fields.OrderFiles = {"", "s.f2", "", "s.f4"};
  fields.Derivative = {"4", "35"};
  ASSERT_TRUE(AcceptMultipleLineDialog(ws, platform, fields));
  const TLineAnalysisSettings& s = ws.LineAnalysis;
  EXPECT_EQ(s.OrderUsed, (std::array<bool, 6>{false, true, false, true, false, false}));
  EXPECT_EQ(s.OrderFile[1], "s.f2");
  EXPECT_EQ(s.OrderFile[3], "s.f4");
  EXPECT_EQ(s.StepFileName, "s.a3");
  EXPECT_EQ(s.DerivOrder, 4);
  EXPECT_EQ(s.DerivPoints, 3);
  EXPECT_TRUE(platform.InputPrompts.empty());  // the step file records the angle and the wavelength
}

TEST_F(MultipleDialogTest, DialogsShowTheOneAnalysisFolder) {
  EXPECT_EQ(MultipleLineDialogFields(ws).Folder, dir.Path());
  EXPECT_EQ(SingleLineDialogFields(ws).Folder, dir.Path());
  EXPECT_EQ(StandardFilePath(ws), dir.File("oreval.std"));
}

TEST_F(MultipleDialogTest, StepFileWithoutWavelengthAsksProposingTheLoadedScans) {
  ws.LineAnalysis.OrderUsed = {true, true, false, false, false, false};
  ws.Scan.LambdaMean = 0.7107f;
  const std::string prompt =
      "Wavelength of the scans|The step file quartz.a3 does not record the wavelength.\n"
      "Wavelength of the analysed scans (\u00c5):";
  struct TCase {
    const char* Name;
    const char* StepText;
    std::vector<std::optional<std::string>> Answers;
    float Wavelength;
  };
  const TCase cases[] = {
      {"angle and order only, answered", "5.00978 12.8 1", {std::string("0"), std::string("0.70932")}, 0.70932f},
      {"angle and order only, cancelled", "5.00978 12.8 1", {std::nullopt}, 0},
      {"wavelength recorded: nothing asked", "5.00978 12.8 1 0.7107", {}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dir.Write("quartz.a3", c.StepText);
    ws.LineAnalysis.StepWavelength = 1.5f;  // a stale answer is never used for a file that records its own
    platform.InputPrompts.clear();
    platform.InputInitials.clear();
    platform.InputAnswers.assign(c.Answers.begin(), c.Answers.end());
    TMultipleLineFields fields = MultipleLineDialogFields(ws);
    ASSERT_TRUE(AcceptMultipleLineDialog(ws, platform, fields));
    EXPECT_FLOAT_EQ(ws.LineAnalysis.StepWavelength, c.Wavelength);
    ASSERT_EQ(platform.InputPrompts.size(), c.Answers.size()) << "asked again after a text that is no wavelength";
    if (!c.Answers.empty()) {
      EXPECT_EQ(platform.InputPrompts[0], prompt);
      EXPECT_EQ(platform.InputInitials[0], "1.5") << "the last answer is proposed";
    }
  }
  ws.LineAnalysis.StepWavelength = 0;
  dir.Write("quartz.a3", "5.00978 12.8 1");
  platform.InputInitials.clear();
  platform.InputAnswers = {std::nullopt};
  TMultipleLineFields fields = MultipleLineDialogFields(ws);
  AcceptMultipleLineDialog(ws, platform, fields);
  ASSERT_EQ(platform.InputInitials.size(), 1u);
  EXPECT_EQ(platform.InputInitials[0], "0.7107") << "else the loaded scan's, for the user to confirm";
}

TEST_F(MultipleDialogTest, StepFileWithoutAngleAsksForTheFirstOrder) {
  dir.Write("quartz.a3", "5.00978");
  ws.LineAnalysis.OrderUsed = {true, true, false, false, false, false};
  {
    TMultipleLineFields fields = MultipleLineDialogFields(ws);
    platform.InputAnswers = {std::string("abc"), std::string("26.64"), std::string("1.5406")};
    ASSERT_TRUE(AcceptMultipleLineDialog(ws, platform, fields));
    EXPECT_EQ(ws.LineAnalysis.StepFileName, "quartz.a3");
    EXPECT_FLOAT_EQ(ws.LineAnalysis.FirstOrderAngle, 26.64f);
    EXPECT_FLOAT_EQ(ws.LineAnalysis.StepWavelength, 1.5406f) << "the angle needs its wavelength too";
    ASSERT_EQ(platform.InputPrompts.size(), 3u);  // asked again after a text that is no angle
    EXPECT_EQ(platform.InputPrompts[0],
              "Position of the first order|The step file quartz.a3 does not record the position of the "
              "reflection.\nPosition of the first order (\u00b02\u03b8):");
  }
  {
    TMultipleLineFields fields = MultipleLineDialogFields(ws);
    platform.InputAnswers = {std::nullopt};
    EXPECT_TRUE(AcceptMultipleLineDialog(ws, platform, fields));
    EXPECT_EQ(ws.LineAnalysis.FirstOrderAngle, 0);
  }
  bool shown = false;
  platform.InputAnswers = {std::string("26.64"), std::string("1.5406")};
  CMMultipleLine(ws, platform,
                 [this, &shown](TMultipleLineFields& f) { return shown = AcceptMultipleLineDialog(ws, platform, f); });
  EXPECT_TRUE(shown);
  ASSERT_EQ(platform.WindowRequests.size(), 1u);
  EXPECT_EQ(platform.WindowRequests[0], std::make_pair(TChildWindow::MultipleLinePlot, TWindowShow::Maximized));
}

TEST_F(MultipleDialogTest, ToggledOrdersChangeTheSettingsAtOnce) {
  TMultipleLineFields fields = MultipleLineDialogFields(ws);
  ToggleMultipleLineOrder(ws, fields, 2);
  EXPECT_FALSE(ws.LineAnalysis.OrderUsed[2]);
  EXPECT_FALSE(fields.OrderUsed[2]);
  ToggleMultipleLineOrder(ws, fields, 2);
  EXPECT_TRUE(ws.LineAnalysis.OrderUsed[2]);
  EXPECT_TRUE(fields.OrderUsed[2]);
}

TEST_F(LineDialogTest, EditStandardOpensTheProgramDirectoryFile) {
  std::string opened;
  CMEditStandard(ws, [&opened](const std::string& path) { opened = path; });
  // The directory path already ends in a separator, so the file name is appended directly.
  EXPECT_EQ(opened, dir.Path() + "oreval.std");
}

TEST_F(LineDialogTest, EditorRefusesEmptyLargeAndMissingFiles) {
  dir.Write("small.std", "28.5 0.05 0.05 1.5 1.5\n0 0 0 0 0\n");
  dir.Write("empty.std", "");
  // The limit itself is refused and one byte less is loaded, so the accepted sizes run from 1 to
  // kEditorSizeLimit - 1.
  dir.Write("large.std", std::string(kEditorSizeLimit, '1'));
  dir.Write("limit.std", std::string(kEditorSizeLimit - 1, '1'));
  EXPECT_TRUE(LoadEditorText(dir.File("small.std")).Loaded);
  EXPECT_EQ(LoadEditorText(dir.File("small.std")).Bytes, "28.5 0.05 0.05 1.5 1.5\n0 0 0 0 0\n");
  EXPECT_TRUE(LoadEditorText(dir.File("limit.std")).Loaded);
  for (const char* name : {"empty.std", "large.std", "missing.std"}) {
    const TEditorText text = LoadEditorText(dir.File(name));
    EXPECT_FALSE(text.Loaded) << name;
    // The three refusals may word their warnings differently, but the path has to appear in each.
    EXPECT_NE(text.Warning.find(dir.File(name)), std::string::npos) << name;
  }
  EXPECT_EQ(LoadEditorText(dir.File("missing.std")).Warning,
            "Cannot open the file\n" + dir.File("missing.std") + "\nThe editor starts with an empty, untitled text.");
}

// The right side is made slightly larger than the left, 0.01 in width and 0.1 in exponent, so
// swapped sides would be noticed. A width of 0.05 with exponent 1.8 gives 0.06 and 1.9 on the
// right.
void SetPeak(TPeak& peak, float position, float whm, float expo) {
  peak.Position = position;
  peak.WhmLeft = whm;
  peak.WhmRight = whm + 0.01f;
  peak.ExpoLeft = expo;
  peak.ExpoRight = expo + 0.1f;
}

TEST_F(LineDialogTest, AddPeaksCreatesTheStandardFile) {
  // The peaks are given in falling order of angle on purpose: both the file and the report must
  // list them in rising order.
  SetPeak(ws.Fit.Peaks[0], 47.5f, 0.06f, 1.9f);
  SetPeak(ws.Fit.Peaks[1], 28.5f, 0.05f, 1.8f);
  ws.Fit.PeakCount = 3;  // peak 3 has no widths: skipped
  CMAddPeaksToStandard(ws, platform);

  const std::vector<TStandardLine> lines = ReadStandardLines(ReadAll(dir.File("oreval.std")));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].Angle, 28.5, 1e-4);
  EXPECT_NEAR(lines[1].Angle, 47.5, 1e-4);
  EXPECT_NEAR(lines[1].ExponentRight, 2.0, 1e-4);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Caption, "Add fitted peaks to standard file");
  EXPECT_EQ(platform.Messages[0].Text, "Standard file " + dir.File("oreval.std") +
                                           ":\nadded 2 entries at 28.500\u00b0, 47.500\u00b0"
                                           "\nskipped peak 3: its half widths and exponents must be positive");
}

TEST_F(LineDialogTest, AddPeaksAsksBeforeReplacingANearEntry) {
  const std::string original = "28.505 0.052 0.058 1.8 1.6\n47.5 0.061 0.069 1.9 1.7\n0 0 0 0 0\n";
  SetPeak(ws.Fit.Peaks[0], 28.5f, 0.04f, 1.5f);
  SetPeak(ws.Fit.Peaks[1], 60.0f, 0.07f, 2.0f);
  // The file is written afresh for both answers, as the command changes it either way: the peak at
  // 60 has no near entry and is added without a question.
  for (const TMsgResult answer : {TMsgResult::No, TMsgResult::Yes}) {
    dir.Write("oreval.std", original);
    platform.Messages.clear();
    platform.MessageAnswers = {answer};
    CMAddPeaksToStandard(ws, platform);

    ASSERT_EQ(platform.Messages.size(), 2u);
    EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(platform.Messages[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(platform.Messages[0].Text,
              "The standard file has an entry at 28.505\u00b0 (half widths 0.0520 0.0580, exponents 1.800 1.600)."
              "\nReplace it with the fitted peak at 28.500\u00b0 (half widths 0.0400 0.0500, exponents 1.500 1.600)?");
    const std::vector<TStandardLine> lines = ReadStandardLines(ReadAll(dir.File("oreval.std")));
    // Three entries result from either answer: No keeps 28.505 and Yes puts 28.5 in its place,
    // next to 47.5 and the new 60. The closing row of zeros is not returned as an entry.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(lines[0].Angle, answer == TMsgResult::Yes ? 28.5 : 28.505, 1e-4);
    EXPECT_NEAR(lines[2].Angle, 60.0, 1e-4);
    const std::string& report = platform.Messages[1].Text;
    // A replacing entry counts as added too, beside the entry it replaced.
    EXPECT_NE(report.find(answer == TMsgResult::Yes ? "added 2 entries at 28.500\u00b0, 60.000\u00b0"
                                                    : "added 1 entry at 60.000\u00b0"),
              std::string::npos)
        << report;
    // Comparing two truth values checks both directions: the phrase must appear after Yes and must
    // be absent after No.
    EXPECT_EQ(report.find("replaced 1 entry at 28.505\u00b0") != std::string::npos, answer == TMsgResult::Yes)
        << report;
  }
}

TEST_F(LineDialogTest, AddPeaksKeepsTheTextAfterTheEndEntry) {
  dir.Write("oreval.std", "47.5 0.061 0.069 1.9 1.7\r\n0 0 0 0 0\r\nLaB6 SRM 660c, 2026-03\r\n30 0.1 0.1 2 2\r\n");
  SetPeak(ws.Fit.Peaks[0], 28.5f, 0.05f, 1.8f);
  ws.Fit.PeakCount = 1;
  CMAddPeaksToStandard(ws, platform);
  const std::string text = ReadAll(dir.File("oreval.std"));
  EXPECT_EQ(ReadStandardLines(text).size(), 2u);
  const std::string end = "\n47.5 0.061 0.069 1.9 1.7\n0 0 0 0 0\r\nLaB6 SRM 660c, 2026-03\r\n30 0.1 0.1 2 2\r\n";
  ASSERT_GT(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end) << "the notes and the entry kept out of use stay";
}

TEST_F(LineDialogTest, AddPeaksLeavesAnUnreadableFileAlone) {
  // The third value contains the letter O instead of a zero. One such row stops the whole update,
  // because rewriting the file from what could be parsed would lose the user's entry.
  const std::string text = "28.5 0.05 0.O5 1.8 1.6\n47.5 0.061 0.069 1.9 1.7\n0 0 0 0 0\n";
  dir.Write("oreval.std", text);
  SetPeak(ws.Fit.Peaks[0], 30.0f, 0.04f, 1.5f);
  CMAddPeaksToStandard(ws, platform);
  EXPECT_EQ(ReadAll(dir.File("oreval.std")), text);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Caption, "Error");
  EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Stop);

  ws.Fit.PeakCount = 0;
  CMAddPeaksToStandard(ws, platform);
  EXPECT_EQ(platform.Messages.back().Text, "No peaks selected!\nUse <F9>, make a fit, and try again!");
}

TEST_F(LineDialogTest, InputKeysChangeOnlyWithTheInputs) {
  const std::string standard = dir.File("oreval.std");
  dir.Write("oreval.std", "28.5 0.05 0.05 1.5 1.5\n0\n");
  const std::string key = SingleLineInputKey(ws, standard);
  EXPECT_EQ(SingleLineInputKey(ws, standard), key);
  const std::function<void(Workspace&)> changes[] = {
      [](Workspace& w) { w.Fit.PeakFlags[1] = 1; },       [](Workspace& w) { w.Fit.Params[3] = 0.5f; },
      [](Workspace& w) { w.LineAnalysis.Interval = 10; }, [](Workspace& w) { w.Scan.Stem = "other"; },
      [](Workspace& w) { w.Scan.LambdaMean = 0.71073f; }, [](Workspace& w) { w.Fit.Peaks[0].ExpoLeft = 1; },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    // Each change starts from a fresh copy of ws, so a different key can be put down to that one
    // input and not to the changes before it.
    Workspace changed = ws;
    changes[i](changed);
    EXPECT_NE(SingleLineInputKey(changed, standard), key) << "change " << i;
  }
  // Path and length stay the same and one digit differs, so the key has to depend on more than the
  // file's name and size.
  dir.Write("oreval.std", "28.5 0.05 0.05 1.5 1.6\n0\n");
  EXPECT_NE(SingleLineInputKey(ws, standard), key);

  TMultipleLineInputs inputs;
  inputs.Orders = {{1, dir.File("a.f1")}, {2, dir.File("a.f2")}};
  // The step file does not exist yet, and the key can still be built. Creating the file later must
  // change the key, or a result computed without it would pass as current.
  inputs.StepFile = dir.File("a.a3");
  dir.Write("a.f1", "1\n0.5\n");
  dir.Write("a.f2", "1\n0.4\n");
  const std::string multipleKey = MultipleLineInputKey(inputs);
  EXPECT_EQ(MultipleLineInputKey(inputs), multipleKey);
  dir.Write("a.f2", "1\n0.45\n");
  EXPECT_NE(MultipleLineInputKey(inputs), multipleKey);
  const std::string withFiles = MultipleLineInputKey(inputs);
  dir.Write("a.a3", "5");
  EXPECT_NE(MultipleLineInputKey(inputs), withFiles);
}

}  // namespace
}  // namespace oreval
