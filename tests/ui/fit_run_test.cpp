// The fit on the desktop, offscreen: F10 on the worker thread, the fitting-state dialog, the results window.
#include "ui/fit_run.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "bench/synthetic_scans.h"
#include "core/arith_fault.h"
#include "core/commands.h"
#include "core/file_io.h"
#include "display/page_output.h"
#include "fit/fit_file.h"
#include "fit/peak_results.h"
#include "scanio/load_driver.h"
#include "tests/support/sample_scans.h"
#include "tests/support/scripted_platform.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/results_window.h"
#include "ui/scan_plot_controller.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Lets a test look at the windows at the moment a message box would open.
struct ObservingPlatform : ScriptedPlatform {
  std::function<void(const std::string&)> OnMessage;
  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon, TMsgButtons buttons,
                        bool systemModal) override {
    if (OnMessage) OnMessage(text);
    return ScriptedPlatform::MessageBox(text, caption, icon, buttons, systemModal);
  }
};

std::string ReadText(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

struct FitRunTest : ::testing::Test {
  Workspace ws;
  ObservingPlatform platform;
  TFitWindow window{ws, platform};
  TempDir dir;
  TFitRunner* runner = nullptr;

  // The two-peak sample loaded beside the test's files, with a range and two peaks as F8 and F9 would set them.
  void SetUp() override {
    ws.State.PaintHold = false;
    ASSERT_TRUE(testing::LoadTwoPeakSampleWithPicks(ws, platform, dir));
    runner = FitRunnerOf(window);
    ASSERT_NE(runner, nullptr);
    runner->Hooks.TempFileDirectory = dir.Path();
  }

  void PressF10() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
  }
};

TEST_F(FitRunTest, F10RunsOnTheWorkerAndAdoptsTheResults) {
  platform.MessageAnswers = {TMsgResult::Yes, TMsgResult::No};
  std::vector<std::array<QString, 6>> shownAtQuestion;
  std::vector<std::array<std::string, 6>> expectedAtQuestion;
  std::vector<QString> stopReasons;
  platform.OnMessage = [&](const std::string&) {
    ASSERT_NE(runner->Dialog(), nullptr);
    stopReasons.push_back(runner->Dialog()->SummaryText()->text());
    std::array<QString, 6> shown;
    for (int i = 0; i < 6; ++i) shown[i] = runner->Dialog()->Value(kFitStateFirstControl + i)->text();
    shownAtQuestion.push_back(shown);
    expectedAtQuestion.push_back(FitStateTexts(
        {ws.Fit.Results.TotalIterations, ws.Fit.Results.Chisq, ws.Fit.Results.ChisqOld, ws.Fit.Results.Reliability}));
  };
  const TPeak start = ws.Fit.Peaks[0];

  PressF10();
  ASSERT_TRUE(runner->Running());
  EXPECT_TRUE(window.Busy());
  EXPECT_FALSE(platform.MenusEnabled);
  EXPECT_TRUE(window.PlotController()->InputBlocked());
  EXPECT_FALSE(window.RunCommand(cmd::kSaveResults)) << "commands wait for the fit";
  ASSERT_NE(runner->Dialog(), nullptr);
  EXPECT_TRUE(runner->Dialog()->isVisible());
  EXPECT_EQ(runner->Dialog()->objectName(), "STATE");
  EXPECT_EQ(ws.Fit.Peaks[0], start) << "the run works on its own copy";

  ASSERT_TRUE(WaitUntil([&] { return !runner->Running(); }));

  // Asked twice (Yes, then No), the dialog showing the run's last values each time.
  ASSERT_EQ(platform.Messages.size(), 2u) << platform.Messages.back().Text;
  EXPECT_EQ(platform.Messages[0].Caption, kFitCompleteCaption);
  ASSERT_EQ(shownAtQuestion.size(), 2u);
  for (std::size_t q = 0; q < 2; ++q)
    for (int i = 0; i < 6; ++i) EXPECT_EQ(shownAtQuestion[q][i].toStdString(), expectedAtQuestion[q][i]) << q << i;
  EXPECT_FALSE(shownAtQuestion[1][0].isEmpty());
  ASSERT_EQ(stopReasons.size(), 2u);
  EXPECT_TRUE(stopReasons[0].startsWith("Converged: ") || stopReasons[0].startsWith("Stopped at the iteration limit"))
      << stopReasons[0].toStdString();

  EXPECT_NEAR(ws.Fit.Peaks[0].Position, 38.40, 0.01);
  EXPECT_NEAR(ws.Fit.Peaks[1].Position, 44.60, 0.01);
  EXPECT_GT(ws.Fit.Results.Reliability, 90);
  EXPECT_EQ(ws.Fit.Peaks[0].RefinePosition, start.RefinePosition);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus(kPromptFitDone));
  EXPECT_EQ(ws.State.StatusText.substr(0, 35), "Edit, restart fit or load new file!");
  EXPECT_EQ(ws.State.FitShown, 1);
  EXPECT_TRUE(FileExists(dir.File("lastfit.fit")));
  EXPECT_TRUE(FileExists(dir.File("demo_two_peaks.fit")));
  EXPECT_EQ(ReadText(dir.File("oreval.tmp")), ResultLines(ws));
  EXPECT_TRUE(platform.MenusEnabled);
  EXPECT_FALSE(window.Busy());
  EXPECT_FALSE(window.PlotController()->InputBlocked());
  EXPECT_NE(std::find(platform.WindowRequests.begin(), platform.WindowRequests.end(),
                      std::make_pair(TChildWindow::FitGraphics, TWindowShow::Show)),
            platform.WindowRequests.end());
  EXPECT_TRUE(WaitUntil([&] { return runner->Dialog() == nullptr; }));
}

// The worker may finish an iteration or two before the press reaches it, so the check is that the run
// ends before its passes could end on their own.
TEST_F(FitRunTest, StopPressedAtOnceEndsTheRunEarly) {
  // Ten peaks on 12 000 points: each iteration takes long enough that the press arrives during the run.
  synthetic::Load(ws, synthetic::TenPeaksWide(), 1);
  platform.MessageAnswers = {TMsgResult::No};
  ASSERT_TRUE(window.RunCommand(cmd::kStartFit));
  ASSERT_NE(runner->Dialog(), nullptr);
  runner->Dialog()->StopButton()->click();
  EXPECT_EQ(runner->Dialog()->windowTitle().toStdString(), kStopCaption);
  EXPECT_EQ(platform.Beeps, 1);
  ASSERT_TRUE(WaitUntil([&] { return !runner->Running(); }));
  // A run the stop did not end needs at least Iterations steps in each of its five passes.
  EXPECT_LT(ws.Fit.Results.TotalIterations, 5 * ws.Settings.Iterations);
  EXPECT_EQ(ws.Fit.Results.StopRequested, 1);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, kFitCompleteText);
  EXPECT_TRUE(platform.MenusEnabled);
}

TEST_F(FitRunTest, AFaultingStartModelReportsAndKeepsThePeaks) {
  ws.Fit.Peaks[1].WhmLeft = 0;
  const auto before = ws.Fit.Peaks;
  PressF10();
  ASSERT_TRUE(WaitUntil([&] { return !runner->Running(); }));
  ASSERT_FALSE(platform.Messages.empty());
  EXPECT_EQ(
      platform.Messages.back().Text,
      std::string(kFitFaultText) + "\n\nCause: a width or exponent of the starting model is zero or out of range.");
  EXPECT_EQ(platform.Messages.back().Caption, kFitFaultCaption);
  EXPECT_EQ(ws.Fit.Peaks, before);
  EXPECT_FALSE(FileExists(dir.File("lastfit.fit")));
  EXPECT_TRUE(platform.MenusEnabled);
  EXPECT_FALSE(window.Busy());
}

TEST_F(FitRunTest, ClosingTheWindowDuringAFitEndsItAndSavesThePeaksAsTheyWere) {
  ws.Settings.MaxTotalIterations = 30000;
  ws.Fit.Peaks[1].Position = 60;  // outside the range: held during the fit, its flags come back
  const auto before = ws.Fit.Peaks;
  ASSERT_TRUE(window.RunCommand(cmd::kStartFit));
  ASSERT_TRUE(runner->Running());
  window.close();
  EXPECT_FALSE(runner->Running());
  EXPECT_EQ(ws.Fit.Peaks, before);
  EXPECT_TRUE(platform.MenusEnabled);
  const auto saved = ReadWholeFile(dir.File("lastfit.fit"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, EncodeFitFile(ws));
}

// The "Fit complete!" question runs its own event loop; closing the window meanwhile ends the fit there, and
// the answer must then start nothing and finish nothing a second time.
TEST_F(FitRunTest, WindowClosedWhileTheRepeatQuestionIsOpen) {
  for (const TMsgResult answer : {TMsgResult::Yes, TMsgResult::No}) {
    SCOPED_TRACE(answer == TMsgResult::Yes ? "Yes" : "No");
    platform.Messages.clear();
    platform.MessageAnswers = {answer};
    ws.State.FitShown = false;
    std::filesystem::remove(dir.File("oreval.tmp"));
    bool finished = false;
    int finishes = 0;
    const auto connection = QObject::connect(runner, &TFitRunner::Finished, [&](bool completed) {
      finished = completed;
      ++finishes;
    });
    platform.OnMessage = [&](const std::string& text) {
      if (text == kFitCompleteText) window.close();
    };
    PressF10();
    ASSERT_TRUE(WaitUntil([&] { return !runner->Running(); }));
    QCoreApplication::processEvents();
    QObject::disconnect(connection);
    EXPECT_EQ(platform.Messages.size(), 1u) << "no second run, no second question";
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(runner->Running());
    EXPECT_EQ(ws.State.FitShown, 0) << "the abandoned fit is not completed afterwards";
    EXPECT_FALSE(FileExists(dir.File("oreval.tmp")));
    EXPECT_TRUE(platform.MenusEnabled);
    EXPECT_FALSE(window.Busy());
  }
}

// A notice from the engine (here the singular system of a peak of height 0) holds the worker until its box
// is closed; the fault's messages follow it.
TEST_F(FitRunTest, EngineNoticeBlocksTheWorkerUntilItsBoxIsClosed) {
  ws.Fit.Peaks[1].Intensity = 0;  // nothing depends on its position and widths: the pivot is exactly 0
  bool runningAtNotice = false;
  platform.OnMessage = [&](const std::string& text) {
    if (text == "gaussj error 2") runningAtNotice = runner->Running() && runner->Dialog() != nullptr;
  };
  PressF10();
  ASSERT_TRUE(WaitUntil([&] { return !runner->Running(); }));
  ASSERT_EQ(platform.Messages.size(), 3u);
  EXPECT_EQ(platform.Messages[0].Text, "gaussj error 2");
  EXPECT_EQ(platform.Messages[0].Caption, "nix");
  EXPECT_TRUE(runningAtNotice);
  EXPECT_EQ(platform.Messages[1].Text, kFloatingPointErrorText);
  EXPECT_EQ(platform.Messages[2].Text,
            std::string(kFitFaultText) +
                "\n\nCause: the normal equations are singular: a refined parameter has no influence on the fit.");
  EXPECT_TRUE(platform.MenusEnabled);
}

// Closing the window while a notice holds the worker: the worker is released, nothing more is reported.
TEST_F(FitRunTest, ClosingTheWindowDuringANoticeAbandonsTheRun) {
  ws.Fit.Peaks[1].Intensity = 0;
  const auto before = ws.Fit.Peaks;
  platform.OnMessage = [&](const std::string& text) {
    if (text == "gaussj error 2") window.close();
  };
  PressF10();
  ASSERT_TRUE(WaitUntil([&] { return !runner->Running(); }));
  QCoreApplication::processEvents();
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(ws.Fit.Peaks, before);
  EXPECT_TRUE(platform.MenusEnabled);
  EXPECT_FALSE(window.Busy());
}

TEST(FitStateDialog, ShowsTheFormattedValuesAndEveryCommandAsksToStop) {
  std::atomic<bool> stop{false};
  ScriptedPlatform platform;
  TFitStateDialog dialog(stop, platform);
  EXPECT_EQ(dialog.Value(1502)->text(), "preparing, please wait!");
  dialog.ShowFitState({7, 1234.4f, 1300.6f, 97.256f});
  const char* expected[] = {"  7", "success!", " 97.26", "1234", "1301", "66.200"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dialog.Value(1501 + i)->text().toStdString(), expected[i]) << 1501 + i;
  EXPECT_EQ(dialog.StopButton()->objectName(), "control_3");

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &escape);
  EXPECT_TRUE(stop.load());
  EXPECT_EQ(dialog.windowTitle().toStdString(), kStopCaption);
  stop = false;
  dialog.StopButton()->click();
  EXPECT_TRUE(stop.load());
  EXPECT_EQ(platform.Beeps, 2);
}

// The results window over a fitted table: page, menu, clipboard text, printing to PDF, and commands 621 and 110.
TEST_F(FitRunTest, ResultsWindowShowsPrintsCopiesAndSavesTheTable) {
  PeaksToParams(ws);
  ParamsToPeaks(ws);
  ws.Fit.Results.Reliability = 97.5f;
  auto* results = qobject_cast<TResultWindow*>(window.Child(TChildWindow::Results));
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->windowTitle(), "Results");
  EXPECT_EQ(results->menuBar()->objectName(), "MENU_2");
  EXPECT_EQ(results->Action(resultwin::kCopy)->text(), "&Copy data to ClipBoard");

  const QImage page = results->View()->grab().toImage();
  ASSERT_FALSE(page.isNull());
  int dark = 0;
  for (int y = 0; y < page.height(); y += 2)
    for (int x = 0; x < page.width(); x += 2) dark += qGray(page.pixel(x, y)) < 100;
  EXPECT_GT(dark, 200) << "texts and grid drawn";

  results->Action(resultwin::kCopy)->trigger();
  ASSERT_EQ(platform.CopiedTexts.size(), 1u);
  EXPECT_EQ(platform.CopiedTexts[0], ResultsTableText(ws));

  const std::string pdf = dir.File("results.pdf");
  results->PrintDialog = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  results->Action(resultwin::kPrint)->trigger();
  const std::string printed = ReadText(pdf);
  ASSERT_GT(printed.size(), 1000u);
  EXPECT_EQ(printed.substr(0, 5), "%PDF-");
  results->PrintDialog = [](QPrinter&) { return false; };
  std::filesystem::remove(pdf);
  results->Action(resultwin::kPrint)->trigger();
  EXPECT_FALSE(FileExists(pdf)) << "Cancel prints nothing";

  ASSERT_TRUE(window.RunCommand(cmd::kShowResults));
  EXPECT_EQ(platform.WindowRequests.back(), std::make_pair(TChildWindow::Results, TWindowShow::Show));
  QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &f12);
  ASSERT_TRUE(window.RunCommand(cmd::kSaveResults));
  EXPECT_EQ(ReadText(dir.File("oreval.dat")), ResultLines(ws) + ResultLines(ws));

  results->Action(resultwin::kHide)->trigger();
  EXPECT_TRUE(results->isHidden());
}

}  // namespace
}  // namespace oreval
