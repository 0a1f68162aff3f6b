// Command 202 on the desktop: the fit runs on a worker thread over a copy of the workspace while the
// fitting-state dialog ("STATE") shows its progress and offers the stop button.
#pragma once

#include <QCursor>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/workspace.h"
#include "fit/fit_driver.h"

class QLabel;
class QPushButton;

namespace oreval {

class TFitWindow;

inline constexpr int kFitStateStopId = 3;
inline constexpr int kFitStateFirstControl = 1501;  // the six values, 1501 … 1506
inline constexpr const char* kFitStateCaption = "Fitting state";
inline constexpr const char* kStopCaption = "Stop after this iteration...  ";  // the caption once Stop is pressed

class TFitStateDialog : public QDialog {
  Q_OBJECT

 public:
  // The button sets stop; the beep goes through the platform.
  TFitStateDialog(std::atomic<bool>& stop, Platform& platform, QWidget* parent = nullptr);

  void ShowFitState(const TFitProgress& progress);
  void RepaintFitState();
  // Why the run that just ended stopped, shown under the values while the repeat question is open.
  void ShowSummary(const TFitSummary& summary);
  // The dialog's one command (its button, Enter, Escape, the close box): beep, caption, stop flag.
  void RequestStop();

  // The value texts 1501..1506 and the button 3.
  QLabel* Value(int id) const { return Values_.value(id, nullptr); }
  QPushButton* StopButton() const { return Stop_; }
  QLabel* SummaryText() const { return Summary_; }

 protected:
  void reject() override { RequestStop(); }
  void accept() override { RequestStop(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  std::atomic<bool>& StopFlag_;
  Platform& Platform_;
  QHash<int, QLabel*> Values_;
  QPushButton* Stop_ = nullptr;
  QLabel* Summary_ = nullptr;
};

// Runs command 202 for the main window: one fit at a time, results written back on the UI thread.
class TFitRunner : public QObject {
  Q_OBJECT

 public:
  explicit TFitRunner(TFitWindow& main);
  ~TFitRunner() override;

  void Start();
  bool Running() const { return Running_; }
  TFitStateDialog* Dialog() const { return Dialog_; }
  // Ends a running fit without adopting anything (the program is closing): stop, wait, flags and menus back.
  void Abandon();

  // Where "oreval.tmp" goes; the working directory unless set.
  TFitHooks Hooks;

 signals:
  void Finished(bool completed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TQueuedReporter;

  void Launch();
  void JoinWorker();
  // Calls from the worker thread, run on the UI thread in the order posted. They wait in a queue guarded by a
  // standard mutex and are fetched by one queued slot call, so the hand-over between the threads is visible
  // to ThreadSanitizer (Qt's own event queue is not instrumented).
  void Post(std::function<void()> call);
  Q_INVOKABLE void DeliverPosted();
  void RunEnded(TFitRunResult result);
  void Finish(bool completed);

  TFitWindow& Main_;
  TFitSession Session_;
  std::unique_ptr<Workspace> Run_;  // the worker's copy; the UI thread reads it only after the worker ended
  std::unique_ptr<TQueuedReporter> Reporter_;
  std::thread Worker_;
  std::atomic<bool> Stop_{false};  // set by the dialog's stop, read by the run
  std::atomic<bool> Abandoned_{false};
  int Generation_ = 0;  // of the run whose end is awaited
  QPointer<TFitStateDialog> Dialog_;
  QCursor PageCursor_;
  bool Running_ = false;

  std::mutex PostedMutex_;
  std::deque<std::function<void()>> Posted_;

  // A notice from the worker waits here until its message box is closed (or the run is abandoned).
  std::mutex NoticeMutex_;
  std::condition_variable NoticeClosed_;
  int NoticesOpen_ = 0;
};

// Gives the main window its fit runner; command 202 starts it, and the command map's input rule asks it whether a
// fit runs.
void InstallFitRun(TFitWindow& main);
// The main window's fit runner (null before InstallFitRun).
TFitRunner* FitRunnerOf(TFitWindow& main);

}  // namespace oreval
