// The main window's command table: one row per menu command, and the one input rule while a fit runs.
#include "ui/command_registry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <map>
#include <stdexcept>

#include "core/commands.h"
#include "tests/support/sample_scans.h"
#include "tests/support/scripted_platform.h"
#include "ui/fit_run.h"
#include "ui/main_window.h"
#include "ui/page_view.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Builds a real main window over a scripted platform. The window works on ws and platform, so both
// are declared before it, to be constructed earlier and destroyed later.
struct CommandRegistryTest : ::testing::Test {
  Workspace ws;
  ScriptedPlatform platform;
  TFitWindow window{ws, platform};
};

// Rows are counted per id, so a missing row shows as 0 and a duplicate as 2. Grayed items and
// entries that are not items are exempt.
TEST_F(CommandRegistryTest, EveryMenuCommandThatIsNotGrayedHasExactlyOneRow) {
  std::map<int, int> rows;
  for (const auto& [id, command] : MainWindowCommands(window)) {
    ++rows[id];
    EXPECT_TRUE(command.Run) << id;
  }
  int items = 0;
  for (const TMenuEntry& entry : MainMenu()) {
    if (entry.Kind != TMenuKind::Item || (entry.Flags & kMenuGrayed)) continue;
    ++items;
    EXPECT_EQ(rows[entry.Id], 1) << entry.Text;
    EXPECT_TRUE(window.Commands().Has(entry.Id)) << entry.Text;
  }
  // Guards against an empty or misread menu, with which the loop above would pass without checking
  // anything.
  EXPECT_GT(items, 40);
  // A shortcut needs a row too, even if its command is not in the menu.
  for (const TShortcut& key : Shortcuts()) EXPECT_EQ(rows[key.Command], 1) << key.Command;
}

// Refused changes must leave the map as it was: kAbout still runs its first handler after the
// rejected Add, and kExit still has none after the rejected Replace.
TEST(CommandMap, RefusesASecondRowAndReplacesOnlyWhatExists) {
  int runs = 0;
  TCommandMap commands(TCommandTable{{cmd::kAbout, {[&] { ++runs; }}}});
  EXPECT_THROW(commands.Add(cmd::kAbout, {[] {}}), std::logic_error);
  EXPECT_THROW(TCommandMap(TCommandTable{{cmd::kExit, {[] {}}}, {cmd::kExit, {[] {}}}}), std::logic_error);
  EXPECT_THROW(commands.Replace(cmd::kExit, [] {}), std::logic_error);
  EXPECT_EQ(commands.Dispatch(cmd::kAbout), TDispatchResult::Ran);
  EXPECT_EQ(commands.Dispatch(cmd::kExit), TDispatchResult::NoHandler);
  bool blocked = true;
  // The predicate is asked at each dispatch, so changing the captured flag takes effect without
  // setting it again.
  commands.SetInputBlocked([&] { return blocked; });
  EXPECT_EQ(commands.Dispatch(cmd::kAbout), TDispatchResult::Blocked);
  blocked = false;
  EXPECT_EQ(commands.Dispatch(cmd::kAbout), TDispatchResult::Ran);
  // Two of the three kAbout dispatches ran; the blocked one did not reach the handler.
  EXPECT_EQ(runs, 2);
}

// While the fit runs, the one rule holds back every way in: commands by id, keys, drops and clicks on the plot.
TEST_F(CommandRegistryTest, DuringAFitTheInputRuleBlocksEveryCommand) {
  TempDir dir;
  ws.State.PaintHold = false;
  ASSERT_TRUE(testing::LoadTwoPeakSampleWithPicks(ws, platform, dir));
  TFitRunner* runner = FitRunnerOf(window);
  ASSERT_NE(runner, nullptr);
  runner->Hooks.TempFileDirectory = dir.Path();
  std::map<int, int> runs;
  // Counters stand in for the real handlers. An entry in runs appears when a handler is called, so
  // an empty map later proves that none of them was.
  for (const int id : {cmd::kSaveResults, cmd::kLoadNew, cmd::kAdjustDisplay})
    window.Commands().Replace(id, [&runs, id] { ++runs[id]; });
  platform.MessageAnswers = {TMsgResult::No};

  ASSERT_TRUE(window.RunCommand(cmd::kStartFit));
  ASSERT_TRUE(runner->Running());
  EXPECT_TRUE(window.Busy());
  // Dispatch tells why nothing ran, while RunCommand reports just success or failure.
  EXPECT_EQ(window.Commands().Dispatch(cmd::kSaveResults), TDispatchResult::Blocked);
  EXPECT_FALSE(window.RunCommand(cmd::kLoadNew));
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  // sendEvent delivers before it returns, so the effect of the key can be checked without running
  // the event loop.
  QCoreApplication::sendEvent(&window, &f5);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.File("demo_two_peaks.xy")))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  // Qt sends no drop to a widget that refused the drag on entry, so refusing here is enough to
  // keep the file out.
  EXPECT_FALSE(enter.isAccepted());
  const int peaks = ws.Fit.PeakCount;
  ws.State.PickingPeaks = true;  // a click would add a peak
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(200, 200), QPointF(200, 200), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(window.Page(), &click);
  EXPECT_EQ(ws.Fit.PeakCount, peaks);
  ws.State.PickingPeaks = false;
  EXPECT_TRUE(runs.empty());

  // The fit needs the event loop to finish. The limit of 60 seconds turns a stuck fit into a
  // failed assertion instead of a hang.
  QElapsedTimer clock;
  clock.start();
  while (runner->Running() && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(runner->Running());
  EXPECT_FALSE(window.Busy());
  EXPECT_TRUE(window.RunCommand(cmd::kSaveResults));
  // Exactly one run shows that the attempt refused during the fit was not kept and replayed.
  EXPECT_EQ(runs[cmd::kSaveResults], 1);
}

// The undo item's gray state and the profile marks follow their rules whenever a menu opens.
TEST_F(CommandRegistryTest, MenuRulesApplyWhenAMenuOpens) {
  QAction* gauss = window.Action(cmd::kGauss);
  QAction* pearson = window.Action(cmd::kPearson7);
  ASSERT_NE(gauss, nullptr);
  ASSERT_NE(pearson, nullptr);
  // Set directly, without the menu command, so the marks can become right only through the rule
  // applied on opening. Type 3 is the one that marks kGauss.
  ws.Fit.ProfileType = 3;
  for (QAction* popup : window.menuBar()->actions())
    if (popup->menu()) emit popup->menu()->aboutToShow();
  EXPECT_TRUE(gauss->isChecked());
  EXPECT_FALSE(pearson->isChecked());
  // No correction has been made in this window, so there is nothing to undo.
  EXPECT_FALSE(window.Action(cmd::kUndoCorrection)->isEnabled());
}

}  // namespace
}  // namespace oreval
