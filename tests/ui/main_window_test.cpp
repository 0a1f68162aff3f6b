// The main window driven headless with a scripted platform: keys, menus, loads, dialogs, help.
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/commands.h"
#include "scanio/format_table.h"
#include "tests/support/sample_scans.h"
#include "tests/support/scripted_platform.h"
#include "ui/file_options_dialog.h"
#include "ui/help_window.h"
#include "ui/status_line.h"
#include "ui/wavelength_dialog.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// A copy of the bundled demo scan when present (the program writes fit files beside a scan, and the
// source tree must stay clean), otherwise a small two-column scan written for the test.
std::string SampleScan(const TempDir& dir) {
  // CopySample gives back an empty string when the demo scan is absent, so every caller still gets
  // a usable path.
  const std::string sample = testing::CopySample(dir, "demo_single_peak.xy");
  if (!sample.empty()) return sample;
  std::string text;
  // Forty rows from 30 to 31.95 degrees in steps of 0.05; the counts run 100 to 106 and start
  // again, so row 8 (i = 7) has 100 once more.
  for (int i = 0; i < 40; ++i) text += std::to_string(30 + 0.05 * i) + " " + std::to_string(100 + i % 7) + "\n";
  dir.Write("scan.xy", text);
  return dir.File("scan.xy");
}

// sendEvent runs the handler before it returns, so a test can check the result on the next line.
// The typed text travels apart from the key code, which lets a test send "l" and "L" for the same
// key.
void PressKey(QWidget& target, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(&target, &press);
}

// Members are built in the order written: the window takes the workspace and the platform, so both
// must stand before it. Tests change ws after the window exists and expect the window to see the
// change.
struct MainWindowTest : ::testing::Test {
  Workspace ws;
  ScriptedPlatform platform;
  TFitWindow window{ws, platform};
  TempDir dir;

  void SetUp() override {
    // Both folders point into the temporary one, so files the program writes, such as oreval.ini,
    // land there and not in the source tree.
    ws.Settings.StartDir = dir.Path();
    ws.Scan.Dir = dir.Path();
    ws.State.PaintHold = false;
  }
};

TEST_F(MainWindowTest, F5LoadsTheChosenScanAndPromptsForTheRange) {
  const std::string scan = SampleScan(dir);
  ws.Scan.FileFormat = 3;
  // The answer must be queued before the key is sent, because the load asks for its file while the
  // key is still being handled.
  platform.FileAnswers.push_back(scan);
  PressKey(window, Qt::Key_F5, QString());

  ASSERT_EQ(platform.FileDialogs.size(), 1u);
  EXPECT_EQ(platform.FileDialogs[0].Caption, "Load a File:");
  EXPECT_EQ(ws.State.NoData, 0);
  EXPECT_GT(ws.Scan.Count, 4);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("Define the fitting range!  <F8>"));
  EXPECT_EQ(window.StatusLine()->Prompt().toStdString(), ws.State.StatusText);
  ASSERT_FALSE(platform.Captions.empty());
  EXPECT_NE(platform.Captions.back().find(scan), std::string::npos);
  // A fresh scan has no fitting range yet, which is the state that the F8 prompt above asks the
  // user to end.
  EXPECT_EQ(ws.Fit.NoRange, 1);
}

TEST_F(MainWindowTest, ShortcutLettersAreCaseSensitiveExceptBothLoadFitKeys) {
  std::map<int, int> calls;
  // Counting lambdas take the place of the real handlers, so the keys can be told apart without
  // opening dialogs or writing files.
  for (int id : {cmd::kLoadFit, cmd::kSaveAscii, cmd::kDerivatives})
    window.Commands().Replace(id, [&calls, id] { ++calls[id]; });
  PressKey(window, Qt::Key_L, "l");
  PressKey(window, Qt::Key_L, "L", Qt::ShiftModifier);
  PressKey(window, Qt::Key_A, "a");
  PressKey(window, Qt::Key_A, "A", Qt::ShiftModifier);    // not in the table
  // The text is a plain "d", so the Control modifier alone must keep the derivative command from
  // running.
  PressKey(window, Qt::Key_D, "d", Qt::ControlModifier);  // a control key is no typed letter
  EXPECT_EQ(calls[cmd::kLoadFit], 2);
  EXPECT_EQ(calls[cmd::kSaveAscii], 1);
  // No handler ever made this entry; operator[] creates it as 0 at this point, which is the
  // expected count.
  EXPECT_EQ(calls[cmd::kDerivatives], 0);
}

TEST_F(MainWindowTest, OtherKeysReturnToTheScanView) {
  ws.State.FitShown = true;
  window.ShowChild(TChildWindow::Results, TWindowShow::Show);
  // Q has no command of its own, so it takes the path for other keys: leave the fit, put the child
  // windows away, and ask for no help.
  PressKey(window, Qt::Key_Q, "q");
  EXPECT_EQ(ws.State.FitShown, 0);
  ASSERT_EQ(platform.WindowRequests.size(), 4u);
  EXPECT_EQ(platform.WindowRequests[1], std::make_pair(TChildWindow::Results, TWindowShow::Hide));
  EXPECT_TRUE(platform.HelpRequests.empty());
}

TEST_F(MainWindowTest, MenuIsBuiltFromTheCommandTable) {
  QStringList titles;
  for (QAction* top : window.menuBar()->actions()) titles << top->text();
  EXPECT_EQ(titles,
            QStringList({" &File ", "Action", "Profile Options", "General Options", "Results", "Size/Strain", "Help"}));

  int items = 0, separators = 0;
  for (const TMenuEntry& e : MainMenu()) {
    items += e.Kind == TMenuKind::Item;
    separators += e.Kind == TMenuKind::Separator;
  }
  int builtItems = 0, builtSeparators = 0;
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator())
        ++builtSeparators;
      else if (a->menu())
        walk(a->menu());
      else
        ++builtItems;
    }
  };
  for (QAction* top : window.menuBar()->actions()) walk(top->menu());
  EXPECT_EQ(builtItems, items);
  EXPECT_EQ(builtSeparators, separators);

  for (const TMenuEntry& e : MainMenu()) {
    if (e.Kind != TMenuKind::Item || e.Id <= 1) continue;
    const QAction* a = window.Action(e.Id);
    ASSERT_NE(a, nullptr) << e.Id;
    EXPECT_EQ(a->text(), QString::fromUtf8(e.Text)) << e.Id;
    EXPECT_EQ(a->isChecked(), (e.Flags & kMenuChecked) != 0) << e.Id;
    EXPECT_EQ(a->isEnabled(), (e.Flags & kMenuGrayed) == 0) << e.Id;
  }
  EXPECT_TRUE(window.Action(cmd::kPearson7)->isChecked());
  EXPECT_FALSE(window.Action(cmd::kQFactors)->isEnabled());

  // A click does not move a check mark by itself; the command's logic decides.
  window.Action(cmd::kPearson7)->trigger();
  EXPECT_TRUE(window.Action(cmd::kPearson7)->isChecked());
  // The marks follow the workspace by their rules, when the menus are brought up to date.
  ws.Fit.SeparateAlpha2 = true;
  window.ApplyMenuRules();
  EXPECT_TRUE(window.Action(cmd::kSeparateAlpha2)->isChecked());
}

TEST_F(MainWindowTest, MenuCommandsReachTheirHandlers) {
  window.Action(cmd::kSpacing10)->trigger();
  EXPECT_EQ(ws.Fit.DataSpacing, 10);
  window.Action(cmd::kHelpKeyword)->trigger();
  ASSERT_EQ(platform.HelpRequests.size(), 1u);
  EXPECT_EQ(platform.HelpRequests[0].first, THelpRequest::Keyword);
  // RunCommand reports by its result whether a handler was found, so a menu id without one is
  // harmless.
  EXPECT_FALSE(window.RunCommand(cmd::kFindBackground)) << "a command without a feature does nothing";
}

TEST_F(MainWindowTest, DroppedFileLoadsWithTheCurrentFormat) {
  const std::string scan = SampleScan(dir);
  ws.Scan.FileFormat = 3;
  // The drag and drop events keep a pointer to this object and do not own it, so it has to outlive
  // both.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(scan))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // In a real drag Qt delivers the drop after the enter event was accepted. Here both are sent by
  // hand, so the acceptance is checked on its own.
  QCoreApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  // Lets anything the drop handler has queued finish before the checks.
  QCoreApplication::processEvents();
  EXPECT_TRUE(platform.FileDialogs.empty());
  EXPECT_EQ(ws.State.NoData, 0);
  EXPECT_EQ(ws.Scan.Path, scan);
}

TEST_F(MainWindowTest, StartUpLoadsTheNamedScanBeforeSettingsAndAbout) {
  const std::string scan = SampleScan(dir);
  // SetUp cleared the hold; StartUp is tested from the held state.
  ws.State.PaintHold = true;
  int abouts = 0;
  // Replaces the modal box, which would wait for a user. The check sits inside the callback
  // because it is about order: after StartUp has returned, a loaded scan would no longer prove
  // that it came before the box.
  window.ShowAboutBox = [&] {
    ++abouts;
    EXPECT_EQ(ws.State.NoData, 0) << "the first paint has loaded the scan";
  };
  std::string workingDir = dir.Path();
  // "-t 3" sets the file format and "-f" names the scan; the same 3 must turn up in the settings
  // file below.
  window.StartUp(workingDir, {"-t", "3", "-f", scan});
  EXPECT_EQ(abouts, 1);
  EXPECT_EQ(ws.Scan.Path, scan);
  EXPECT_EQ(ws.State.StartupLoad, 1);
  ASSERT_EQ(platform.HelpRequests.size(), 1u);
  EXPECT_EQ(platform.HelpRequests[0], std::make_pair(THelpRequest::Context, 18));

  window.close();  // the exit writes the settings
  std::ifstream ini(dir.File("oreval.ini"));
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("FileFormat=3"), std::string::npos) << text;
}

TEST(FileOptionsDialog, OpensOnTheCurrentFormatAndOkStoresTheChoice) {
  Workspace ws;
  // In the cases used here the control id is the format plus 189: 12 is button 201, 7 is 196 and
  // 18 is 207.
  ws.Scan.FileFormat = 12;
  TFileOptionsDialog dialog(ws);
  EXPECT_EQ(dialog.windowTitle(), "File Options");
  EXPECT_TRUE(dialog.Button(201)->isChecked());
  EXPECT_FALSE(dialog.CancelButton()->isEnabled());
  EXPECT_EQ(dialog.Button(192)->text(), "*.*            ASCII ; angles and intensities (2 columns)  ");
  dialog.Button(196)->click();
  dialog.OkButton()->click();
  EXPECT_EQ(ws.Scan.FileFormat, 7);
  EXPECT_EQ(dialog.result(), 1);

  // A second dialog on the same workspace: a choice that is rejected must leave the 7 stored by
  // the first one.
  TFileOptionsDialog escape(ws);
  escape.Button(190)->click();
  escape.reject();
  EXPECT_EQ(ws.Scan.FileFormat, 7);
}

TEST(FileOptionsDialog, OneButtonPerFormatOfTheTableWithTruThird) {
  Workspace ws;
  TFileOptionsDialog dialog(ws);
  for (const TFormatDescriptor& f : ScanFormats()) {
    QRadioButton* button = dialog.Button(f.Code + kFileOptionsIdBase);
    ASSERT_NE(button, nullptr) << f.Name;
    EXPECT_EQ(button->text().toStdString(), f.OptionLabel);
  }
  EXPECT_EQ(FormatsInFormOrder()[2]->Code, 7) << "the TRU button sits third";
  const int last = LastFormatCode();
  dialog.Button(last + kFileOptionsIdBase)->click();
  dialog.OkButton()->click();
  EXPECT_EQ(ws.Scan.FileFormat, last);
}

TEST(WavelengthDialog, AClickSetsOnlyLambdaMeanAndCloses) {
  Workspace ws;
  TWavelengthDialog dialog(ws);
  EXPECT_EQ(dialog.windowTitle(), "Wavelength");
  // A set drops repeated captions, so the count of 15 below means fifteen different wavelengths or
  // labels.
  std::set<QString> captions;
  for (const TWavelengthFormRow& row : kWavelengthForm)
    for (const int id : {row.Alpha1Id, row.Alpha2Id, row.AlphaId}) {
      ASSERT_NE(dialog.Button(id), nullptr) << id;
      captions.insert(dialog.Button(id)->text());
    }
  EXPECT_EQ(captions.size(), 15u);
  EXPECT_EQ(dialog.Button(1165)->text(), "1.792850");  // cobalt alpha2: its id lies outside the run
  dialog.Button(456)->click();
  EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, 0.71073f);
  // Compared exactly, since the click must not touch this value at all; the mean is newly set and
  // gets a float tolerance.
  EXPECT_EQ(ws.Scan.Lambda1, 1.540562f);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(HelpWindow, ContextsOpenTheirAnchorsInTheShippedManual) {
  THelpWindow help;
  for (int context : {10, 11, 18}) {
    help.ShowContext(context);
    EXPECT_EQ(help.Source().fragment(), QString("context-%1").arg(context));
    EXPECT_FALSE(help.findChild<QTextBrowser*>()->toPlainText().isEmpty()) << context;
  }
  help.ShowKeywordSearch();
  EXPECT_TRUE(help.findChild<QTextBrowser*>()->toPlainText().contains("Keyword index"));
  // A context without an anchor falls back to the first page of the manual instead of leaving the
  // previous one open.
  help.ShowContext(99);
  EXPECT_EQ(help.Source(), QUrl("qrc:/help/index.html"));
}

}  // namespace
}  // namespace oreval
