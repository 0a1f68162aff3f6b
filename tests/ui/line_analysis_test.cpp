// The Size/Strain desktop offscreen: plot windows, their recompute rule and outputs, the dialogs and the editor.
#include "ui/line_analysis.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/single_line.h"
#include "analysis/standard_file.h"
#include "core/arith_fault.h"
#include "core/commands.h"
#include "fit/param_layout.h"
#include "fit/peak_results.h"
#include "tests/support/recording_surface.h"
#include "tests/support/scripted_platform.h"
#include "ui/main_window.h"
#include "ui/multiple_line_dialog.h"
#include "ui/page_view.h"
#include "ui/plot_window.h"
#include "ui/single_line_dialog.h"
#include "ui/standard_editor.h"

namespace oreval {
namespace {

using testing::RecordingSurface;
using testing::ScriptedPlatform;
using testing::TempDir;

// Binary mode keeps the \r\n line ends that the editor test compares exactly.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Member order matters: window holds on to ws and platform, so they are declared before it and
// destroyed after it.
struct LineAnalysisWindowTest : ::testing::Test {
  Workspace ws;
  ScriptedPlatform platform;
  TempDir dir;
  TFitWindow window{ws, platform};

  // Initialized while the fixture is constructed, before SetUp changes the working directory.
  std::filesystem::path previousDir = std::filesystem::current_path();

  // The analysis folder is StartDir; tests that show it apart from the working directory move elsewhere.
  void SetUp() override {
    ws.Settings.StartDir = dir.Path();
    ws.State.PaintHold = false;
    std::filesystem::current_path(dir.Path());
  }
  // Runs before the members are destroyed, so dir is no longer the working directory when its
  // destructor runs.
  void TearDown() override { std::filesystem::current_path(previousDir); }
};

TEST_F(LineAnalysisWindowTest, PlotWindowsStartHiddenWithTheirMenu) {
  const std::pair<TPlotWindow*, const char*> windows[] = {{SingleLineWindow(window), "Single Line Analysis"},
                                                          {MultipleLineWindow(window), "Multiple Line Analysis"}};
  for (const auto& [plot, title] : windows) {
    ASSERT_NE(plot, nullptr) << title;
    EXPECT_EQ(plot->windowTitle().toStdString(), title);
    EXPECT_TRUE(plot->isHidden());
    EXPECT_EQ(plot->menuBar()->objectName(), "MENU_3");
    const QList<QAction*> popups = plot->menuBar()->actions();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0]->text(), "Options");
    QStringList items;
    // A separator is recorded as "-" so that its position in the menu is compared along with the
    // texts.
    for (QAction* a : popups[0]->menu()->actions()) items << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(items, QStringList({"Print...", "copy to clipboard", "write metafile", "-", "close"}));
  }
  window.ShowChild(TChildWindow::SingleLinePlot, TWindowShow::Maximized);
  TPlotWindow* single = SingleLineWindow(window);
  EXPECT_TRUE(single->isVisible());
  single->Action(plotwin::kClose)->trigger();
  EXPECT_TRUE(single->isHidden());
  EXPECT_EQ(SingleLineWindow(window), single);  // hidden, not destroyed
}

TEST_F(LineAnalysisWindowTest, SizeStrainMenuHoldsTheNewCommand) {
  QStringList items;
  for (QAction* popup : window.menuBar()->actions())
    if (popup->text() == "Size/Strain")
      for (QAction* a : popup->menu()->actions()) items << a->text();
  EXPECT_EQ(items, QStringList({"Edit standard file...", "Add fitted peaks to standard file", "Single line analysis...",
                                "Multiple line analysis ...", "Instrument function from the fitted standard pattern",
                                "Size and strain by every method..."}));
  for (const int id : {cmd::kEditStandard, cmd::kAddPeaksToStandard, cmd::kSingleLine, cmd::kMultipleLine})
    EXPECT_TRUE(window.Commands().Has(id)) << id;
}

// Follows the run counter through a chain of changes: 1 after the first drawing, still 1 after
// repaints, resizes and a copy, then 2 for a peak flag, 3 for the standard file and 4 for
// DataPoints.
TEST_F(LineAnalysisWindowTest, SingleLineRecomputesOnlyWhenAnInputChanged) {
  TPlotWindow* plot = SingleLineWindow(window);
  window.ShowChild(TChildWindow::SingleLinePlot, TWindowShow::Show);
  plot->resize(640, 480);
  // grab() paints at once, so the first run is finished when the counter is read on the next line.
  plot->View()->grab();
  const int first = plot->Runs();
  EXPECT_EQ(first, 1);
  plot->View()->grab();
  plot->resize(900, 500);  // any size
  plot->View()->grab();
  plot->RunCommand(plotwin::kCopy);
  EXPECT_EQ(plot->Runs(), first);

  ws.Fit.PeakFlags[2] = 1;
  plot->View()->grab();
  EXPECT_EQ(plot->Runs(), first + 1);
  // Nothing in ws changes here. The content of the file alone has to make the result out of date,
  // so it counts as an input like the workspace values.
  dir.Write("oreval.std", "28.5 0.05 0.05 1.5 1.5\n0 0 0 0 0\n");
  plot->RunCommand(plotwin::kCopy);  // an output brings the result up to date before drawing
  EXPECT_EQ(plot->Runs(), first + 2);
  ws.LineAnalysis.DataPoints = 256;
  // The first call sees the new DataPoints and runs; the second finds the same inputs and must
  // not, hence one more run and not two.
  plot->Refresh();
  plot->Refresh();
  EXPECT_EQ(plot->Runs(), first + 3);
}

// Lets the event loop run for a while: the shown windows' once-a-second watch fires in it.
void RunEventsFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Two fitted reflections of one scan, as orders 1 and 2 of one family, and a standard entry for each.
void TwoOrders(Workspace& ws, const TempDir& dir) {
  ws.State.NoData = false;
  ws.Scan.Stem = "quartz";
  ws.Fit.PeakCount = 2;
  const struct { float Height, Position, HalfWidth, M; } peaks[] = {{1000, 40, 0.15f, 1.2f}, {800, 86, 0.3f, 1.5f}};
  for (int i = 0; i < 2; ++i) {
    const float k = (std::pow(2.0f, 1 / peaks[i].M) - 1) / (peaks[i].HalfWidth * peaks[i].HalfWidth);
    auto at = [&](TPeakParam which) -> float& { return ws.Fit.Params[PeakParamIndex(i, which)]; };
    at(TPeakParam::Height) = peaks[i].Height;
    at(TPeakParam::Position) = peaks[i].Position;
    at(TPeakParam::KLeft) = at(TPeakParam::KRight) = k;
    at(TPeakParam::ExpoLeft) = at(TPeakParam::ExpoRight) = peaks[i].M;
  }
  ClearFloatingPointFlags();  // flags left raised by earlier painting are no fault of these peaks
  ParamsToPeaks(ws);
  ws.Fit.PeakFlags = {true, false, false, false, false, false, false, false, false, false};
  dir.Write("oreval.std", "40 0.05 0.05 1.5 1.5\n86 0.07 0.07 1.5 1.5\n0 0 0 0 0\n");
}

// The coefficient file the analysis of one peak as one order gives.
std::string ExpectedCoefficients(Workspace ws, int peak, const std::string& standard) {
  ws.Fit.PeakFlags = {};
  ws.Fit.PeakFlags[static_cast<std::size_t>(peak - 1)] = true;
  return CoefficientFileText(ComputeSingleLineAnalysis(ws, ReadAll(standard)));
}

// CLUSTER through command 803: script runs inside the modal dialog.
template <typename Script>
bool RunCluster(TFitWindow& window, Script script) {
  bool saw = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TSingleLineDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    saw = true;
    script(*dialog);
  });
  window.RunCommand(cmd::kSingleLine);
  return saw;
}

TEST_F(LineAnalysisWindowTest, ToggledFlagsAndOrdersNeverChangeAFileAndEachOrderFileHoldsItsReflection) {
  TempDir elsewhere;
  std::filesystem::current_path(elsewhere.Path());  // as after -d: the working directory is not the analysis folder
  TwoOrders(ws, dir);
  const std::string f1 = dir.File("quartz.f1"), f2 = dir.File("quartz.f2");
  TPlotWindow* plot = SingleLineWindow(window);

  // Peak 1 analysed as order 1: OK writes its files into the analysis folder the dialog names.
  ASSERT_TRUE(RunCluster(window, [&](TSingleLineDialog& dialog) {
    EXPECT_EQ(dialog.findChild<QLabel*>("analysisFolder")->text().toStdString(), "Analysis files in: " + dir.Path());
    dialog.Field(1060)->setText("1");
    dialog.Button(1)->click();
  }));
  ASSERT_EQ(platform.WindowRequests.back(), std::make_pair(TChildWindow::SingleLinePlot, TWindowShow::Maximized));
  window.ShowChild(TChildWindow::SingleLinePlot, TWindowShow::Show);  // what the desktop platform does
  const std::string first = ReadAll(f1);
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("quartz.f1")));
  const int writes = plot->Writes();

  // Peak 2 chosen while the window is shown: repaints and the watch recompute the page, and write nothing.
  ASSERT_TRUE(RunCluster(window, [&](TSingleLineDialog& dialog) {
    const int runs = plot->Runs();
    dialog.Button(1001)->click();
    dialog.Button(1002)->click();
    RunEventsFor(1300);
    plot->View()->grab();
    EXPECT_GT(plot->Runs(), runs) << "the page follows the flags";
    EXPECT_EQ(plot->Writes(), writes);
    EXPECT_EQ(ReadAll(f1), first) << "order 1's file is not rewritten with peak 2";
    EXPECT_FALSE(std::filesystem::exists(f2));
    dialog.Field(1060)->setText("2");
    dialog.Button(1)->click();
  }));
  EXPECT_EQ(ReadAll(f1), first);
  EXPECT_EQ(first, ExpectedCoefficients(ws, 1, dir.File("oreval.std")));
  EXPECT_EQ(ReadAll(f2), ExpectedCoefficients(ws, 2, dir.File("oreval.std")));
  EXPECT_NE(ReadAll(f1), ReadAll(f2));
  EXPECT_EQ(ReadAll(dir.File("quartz.a3")).substr(ReadAll(dir.File("quartz.a3")).find(' ')), " 86 2 1.541838")
      << "the step file names the reflection last analysed, its order and the wavelength";

  // Flags toggled and the dialog cancelled, and the order changed in memory: still nothing written.
  ASSERT_TRUE(RunCluster(window, [&](TSingleLineDialog& dialog) {
    dialog.Button(1001)->click();
    dialog.Field(1060)->setText("3");
    dialog.reject();
  }));
  ws.LineAnalysis.ReflectionOrder = 1;
  RunEventsFor(1300);
  plot->View()->grab();
  EXPECT_EQ(ReadAll(f1), first);
  EXPECT_EQ(plot->Writes(), writes + 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("quartz.f3")));

  // Warren–Averbach over the two files: order checks toggled while its window is shown write nothing either.
  TPlotWindow* multiple = MultipleLineWindow(window);
  bool saw = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TMultipleLineDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    saw = true;
    EXPECT_EQ(dialog->findChild<QLabel*>("analysisFolder")->text().toStdString(), "Analysis files in: " + dir.Path());
    EXPECT_EQ(dialog->Box(121)->currentText(), "quartz.f2") << "listed from the analysis folder";
    dialog->Button(150)->click();
  });
  window.RunCommand(cmd::kMultipleLine);
  ASSERT_TRUE(saw);
  const std::string afour = ReadAll(dir.File("afour.dat"));
  ASSERT_FALSE(afour.empty()) << "Okay writes the Warren-Averbach files into the analysis folder";
  ASSERT_EQ(platform.WindowRequests.back(), std::make_pair(TChildWindow::MultipleLinePlot, TWindowShow::Maximized));
  window.ShowChild(TChildWindow::MultipleLinePlot, TWindowShow::Show);
  const int multipleRuns = multiple->Runs();
  ws.LineAnalysis.OrderUsed[1] = false;
  RunEventsFor(1300);
  multiple->View()->grab();
  EXPECT_GT(multiple->Runs(), multipleRuns);
  EXPECT_EQ(ReadAll(dir.File("afour.dat")), afour);
}

// A window over a counting source: what each output draws, and when the run happens.
struct PlotWindowTest : ::testing::Test {
  ScriptedPlatform platform;
  TempDir dir;
  std::string key = "a";
  int runs = 0;
  int writes = 0;
  int draws = 0;
  TPlotWindow plot{QStringLiteral("Plot"),
                   TPlotSource{[this] { return key; }, [this] { ++runs; },
                               [this](Surface& surface) {
                                 ++draws;
                                 surface.Text(0, 0, key, TFont{}, THAlign::Left, TVAlign::Top, TColor{});
                               },
                               [this] { ++writes; }, [this] { return dir.Path(); }},
                   platform, nullptr};
};

TEST_F(PlotWindowTest, OutputsDrawTheCurrentResult) {
  std::vector<std::string> drawn;
  plot.PrintPage = [&drawn](const PagePainter& page, const std::string& title) {
    RecordingSurface surface;
    page(surface);
    EXPECT_EQ(title, "TEST");
    EXPECT_TRUE(surface.Isotropic);
    drawn.push_back(surface.Primitives.back().Text);
    return true;
  };
  plot.ChooseFile = [this](const std::string&, const std::string& directory) -> std::optional<std::string> {
    EXPECT_EQ(directory, dir.Path()) << "the drawing goes beside the analysis files";
    return dir.File("page");
  };
  EXPECT_TRUE(plot.Stale());
  plot.RunCommand(plotwin::kPrint);
  EXPECT_FALSE(plot.Stale());
  key = "b";
  EXPECT_TRUE(plot.Stale());  // a shown window repaints when it finds this
  plot.RunCommand(plotwin::kMetafile);
  plot.RunCommand(plotwin::kCopy);
  plot.View()->grab();

  EXPECT_EQ(runs, 2);
  EXPECT_EQ(writes, 3) << "each output writes the files of what it shows; a repaint never does";
  EXPECT_EQ(drawn, std::vector<std::string>{"a"});
  EXPECT_EQ(platform.WrittenPages, std::vector<std::string>{dir.File("page.svg")});
  EXPECT_EQ(draws, 4) << "print, drawing file, clipboard and window";

  plot.ChooseFile = [](const std::string&, const std::string&) { return std::nullopt; };
  plot.RunCommand(plotwin::kMetafile);
  EXPECT_EQ(platform.WrittenPages.size(), 1u);
  EXPECT_EQ(writes, 3) << "a cancelled drawing file writes nothing";
  platform.ClipboardWorks = false;
  plot.RunCommand(plotwin::kCopy);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "Could\u00b4nt write to clipboard!");
  EXPECT_EQ(platform.Messages[0].Caption, "ERROR");
}

TEST_F(LineAnalysisWindowTest, SingleLineDialogMovesItsControls) {
  ws.Fit.PeakCount = 2;
  ws.Fit.Peaks[1].Position = 47.25f;
  TSingleLineFields fields = SingleLineDialogFields(ws);
  TSingleLineDialog dialog(ws, fields, platform);
  EXPECT_EQ(dialog.windowTitle(), "Single line analysis");
  EXPECT_EQ(dialog.Label(1012)->text(), "47.250");
  EXPECT_FALSE(dialog.Button(1033)->isEnabled());
  EXPECT_FALSE(dialog.Button(1041)->isEnabled());
  EXPECT_TRUE(dialog.Button(1031)->isChecked());
  // Control 1002 belongs to the peak with index 1. The click writes its flag into ws immediately,
  // before the dialog is accepted.
  dialog.Button(1002)->click();
  EXPECT_EQ(ws.Fit.PeakFlags[1], 1);
  EXPECT_TRUE(dialog.Button(1002)->isChecked());
  dialog.Button(1032)->click();
  dialog.Field(1051)->setText("12");
  dialog.Button(1052)->click();
  ASSERT_EQ(platform.HelpRequests.size(), 1u);
  EXPECT_EQ(platform.HelpRequests[0], std::make_pair(THelpRequest::Context, 10));
  // Button 1 accepts the dialog. The handlers run inside click(), so the test needs neither exec()
  // nor an event loop.
  dialog.Button(1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ws.LineAnalysis.DerivPoints, 1);
  EXPECT_EQ(ws.LineAnalysis.DataPoints, 256);
}

TEST_F(LineAnalysisWindowTest, MultipleLineDialogStaysOpenWithOneOrder) {
  ws.Scan.Stem = "quartz";
  // The files must exist before the fields are built, since the boxes are filled from them. Two
  // stems with two orders each allow a change of stem later; a third order is absent, so box 122
  // starts empty.
  for (const char* name : {"quartz.f1", "quartz.f2", "other.f1", "other.f2"}) dir.Write(name, "1\n");
  TMultipleLineFields fields = MultipleLineDialogFields(ws);
  TMultipleLineDialog dialog(ws, fields, platform);
  EXPECT_EQ(dialog.windowTitle(), "Multiple line analysis");
  EXPECT_EQ(dialog.Box(120)->currentText(), "quartz.f1");
  EXPECT_EQ(dialog.Box(121)->currentText(), "quartz.f2");
  EXPECT_EQ(dialog.Box(122)->currentText(), "");
  dialog.Box(120)->setCurrentIndex(dialog.Box(120)->findText("other.f1"));
  // Qt emits activated for a choice by the user and not for setCurrentIndex, so the test sends it
  // by hand. The second box then follows to the same stem, from quartz.f2 to other.f2.
  emit dialog.Box(120)->activated(dialog.Box(120)->currentIndex());
  EXPECT_EQ(dialog.Box(121)->currentText(), "other.f2");

  dialog.Button(1052)->click();
  ASSERT_EQ(platform.HelpRequests.size(), 1u);
  EXPECT_EQ(platform.HelpRequests[0], std::make_pair(THelpRequest::Context, 11));

  // The dialog has to be shown first, because isVisible() below would otherwise be false whether
  // or not the dialog stayed open.
  dialog.show();
  // Clearing the second box leaves a single order. Button 150 then reports this in a message box
  // instead of accepting.
  dialog.Box(121)->setEditText("");
  dialog.Button(150)->click();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Caption, "Sorry");
  EXPECT_FALSE(dialog.Button(102)->isChecked());

  dialog.Button(102)->click();
  dialog.Box(121)->setEditText("other.f2");
  dialog.Button(150)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ws.LineAnalysis.OrderFile[0], "other.f1");
  EXPECT_EQ(ws.LineAnalysis.OrderFile[1], "other.f2");
  // The step file takes its stem from the chosen order files and not from ws.Scan.Stem: other.a3,
  // although the scan is quartz.
  EXPECT_EQ(ws.LineAnalysis.StepFileName, "other.a3");
}

TEST_F(LineAnalysisWindowTest, EditorAsksBeforeClosingAChangedText) {
  const std::string path = dir.File("oreval.std");
  // The \r\n line ends are deliberate: a save has to keep them and append the new line without a
  // line end of its own.
  const std::string original = "28.5 0.05 0.05 1.5 1.5\r\n0 0 0 0 0\r\n";
  // The three answers differ in two results: Cancel keeps the window open and the file as it was,
  // No closes without writing, Yes writes and closes.
  struct TCase {
    TMsgResult Answer;
    bool Closes;
    bool Saves;
  } cases[] = {{TMsgResult::Cancel, false, false}, {TMsgResult::No, true, false}, {TMsgResult::Yes, true, true}};
  for (const TCase& c : cases) {
    // Written anew in each pass, so that no case depends on what the one before it did to the
    // file.
    dir.Write("oreval.std", original);
    auto* editor = new TStandardEditor(path, platform, nullptr);
    // With the attribute off, closing merely hides the editor. isVisible() can still be asked
    // afterwards, and the delete at the end of the loop is the one that frees it.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->show();
    EXPECT_EQ(editor->windowTitle().toStdString(), path);
    EXPECT_EQ(editor->menuBar()->actions()[0]->text(), "After editing click here ...");
    EXPECT_EQ(editor->SaveAndCloseAction()->text(), "Save and close");
    // The insertion point goes behind the last line end, so the new values form a third line and
    // the expected file is the original followed by them.
    editor->Editor()->moveCursor(QTextCursor::End);
    editor->Editor()->insertPlainText("47.5 0.06 0.06 1.9 1.7");
    platform.Messages.clear();
    platform.MessageAnswers = {c.Answer};
    editor->SaveAndCloseAction()->trigger();
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_EQ(platform.Messages[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(platform.Messages[0].Text, "The text of\n" + path + "\nhas changed.\n\nSave the changes?");
    EXPECT_EQ(editor->isVisible(), !c.Closes) << static_cast<int>(c.Answer);
    EXPECT_EQ(ReadAll(path), c.Saves ? original + "47.5 0.06 0.06 1.9 1.7" : original);
    delete editor;
  }
}

TEST_F(LineAnalysisWindowTest, EditorOnAnEmptyFileStartsUntitledAndAsksForAName) {
  dir.Write("oreval.std", "");
  TStandardEditor editor(dir.File("oreval.std"), platform, nullptr);
  // The editor drops the path of an empty file, but still offers it as the suggested name when the
  // text is saved, as checked below.
  EXPECT_EQ(editor.Path(), "");
  EXPECT_EQ(editor.LoadWarning(),
            "The file\n" + dir.File("oreval.std") + "\nis empty.\nThe editor starts with an empty, untitled text.");
  std::string suggested;
  // Replaces the save dialog: it notes the suggestion and answers with a different name, so the
  // test can tell the two apart.
  editor.ChooseSaveName = [&](const std::string& s) -> std::optional<std::string> {
    suggested = s;
    return dir.File("new.std");
  };
  editor.Editor()->setPlainText("30 0.1 0.1 2 2\n0\n");
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(suggested, dir.File("oreval.std"));
  EXPECT_EQ(ReadAll(dir.File("new.std")), "30 0.1 0.1 2 2\n0\n");
  // After the save the editor carries the chosen name, not the suggested one.
  EXPECT_EQ(editor.windowTitle().toStdString(), dir.File("new.std"));
}

}  // namespace
}  // namespace oreval
