// TFitStateDialog and TFitRunner: the fit on a worker thread, progress through queued calls, results on the UI thread.
#include "ui/fit_run.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/commands.h"
#include "core/numtext.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/qt_text.h"
#include "ui/scan_plot_controller.h"

namespace oreval {
namespace {}  // namespace

TFitStateDialog::TFitStateDialog(std::atomic<bool>& stop, Platform& platform, QWidget* parent)
    : QDialog(parent), StopFlag_(stop), Platform_(platform) {
  setObjectName(QStringLiteral("STATE"));
  setWindowTitle(QString::fromUtf8(kFitStateCaption));
  setModal(false);
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  auto value = [this](int id) {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("control_%1").arg(id));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(90);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    Values_.insert(id, label);
    return label;
  };
  const int first = kFitStateFirstControl;
  grid->addWidget(new QLabel(QStringLiteral("Iteration:")), 0, 0);
  grid->addWidget(value(first), 0, 1);
  grid->addWidget(value(first + 1), 0, 2, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Reliability:")), 1, 0);
  grid->addWidget(value(first + 2), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("%")), 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Chisquare:")), 2, 0);
  grid->addWidget(value(first + 3), 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Chisq. old:")), 3, 0);
  grid->addWidget(value(first + 4), 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("delta Chisq.:")), 4, 0);
  grid->addWidget(value(first + 5), 4, 1);

  Stop_ = new QPushButton(QStringLiteral("&Stop"));
  Stop_->setObjectName(QStringLiteral("control_%1").arg(kFitStateStopId));
  Stop_->setDefault(true);
  connect(Stop_, &QPushButton::clicked, this, &TFitStateDialog::RequestStop);
  Summary_ = new QLabel;
  Summary_->setObjectName(QStringLiteral("StopReason"));
  Summary_->setWordWrap(true);
  Summary_->setMaximumWidth(320);
  outer->addWidget(Summary_);
  outer->addWidget(Stop_, 0, Qt::AlignHCenter);
  ShowFitState({});
}

void TFitStateDialog::ShowFitState(const TFitProgress& progress) {
  const auto texts = FitStateTexts(progress);
  for (int i = 0; i < static_cast<int>(texts.size()); ++i)
    if (QLabel* label = Value(kFitStateFirstControl + i)) label->setText(FromUtf8(texts[static_cast<std::size_t>(i)]));
}

void TFitStateDialog::RepaintFitState() { repaint(); }

void TFitStateDialog::ShowSummary(const TFitSummary& summary) { Summary_->setText(FromUtf8(FitEndingText(summary))); }

void TFitStateDialog::RequestStop() {
  Platform_.Beep();
  setWindowTitle(QString::fromUtf8(kStopCaption));
  StopFlag_.store(true);
}

// The close box asks for the stop like the button; the dialog goes when the fit has ended.
void TFitStateDialog::closeEvent(QCloseEvent* event) {
  if (event->spontaneous()) {
    event->ignore();
    RequestStop();
    return;
  }
  QDialog::closeEvent(event);
}

// The engine's calls arrive on the worker thread; the dialog is touched only on the UI thread.
class TFitRunner::TQueuedReporter : public TFitReporter {
 public:
  explicit TQueuedReporter(TFitRunner& runner) : Runner_(runner) {}

  void Caption(const std::string& caption, bool flashing) override {
    TFitRunner* runner = &Runner_;
    runner->Post([runner, caption, flashing] {
      if (!runner->Dialog_) return;
      runner->Dialog_->setWindowTitle(FromUtf8(caption));
      if (flashing) QApplication::alert(runner->Dialog_);
    });
  }

  void State(const TFitProgress& progress) override {
    TFitRunner* runner = &Runner_;
    runner->Post([runner, progress] {
      if (runner->Dialog_) runner->Dialog_->ShowFitState(progress);
    });
  }

  // The computation waits until the box is closed, as it would on the UI thread.
  void Notice(const std::string& text, const std::string& caption) override {
    TFitRunner* runner = &Runner_;
    {
      std::lock_guard lock(runner->NoticeMutex_);
      if (runner->Abandoned_) return;
      ++runner->NoticesOpen_;
    }
    runner->Post([runner, text, caption] {
      runner->Main_.Desktop().MessageBox(text, caption, TMsgIcon::None, TMsgButtons::Ok, false);
      {
        std::lock_guard lock(runner->NoticeMutex_);
        --runner->NoticesOpen_;
      }
      runner->NoticeClosed_.notify_all();
    });
    std::unique_lock lock(runner->NoticeMutex_);
    runner->NoticeClosed_.wait(lock, [runner] { return runner->NoticesOpen_ == 0 || runner->Abandoned_; });
  }

 private:
  TFitRunner& Runner_;
};

TFitRunner::TFitRunner(TFitWindow& main)
    : QObject(&main), Main_(main), Reporter_(std::make_unique<TQueuedReporter>(*this)) {
  setObjectName(QStringLiteral("FitRunner"));
  main.installEventFilter(this);
}

TFitRunner::~TFitRunner() {
  // The main window is going: no results to adopt and nothing to restore, only the worker to end.
  {
    std::lock_guard lock(NoticeMutex_);
    Abandoned_ = true;
  }
  NoticeClosed_.notify_all();
  Stop_ = true;
  JoinWorker();
}

void TFitRunner::Start() {
  if (Running_) return;
  Workspace& ws = Main_.Ws();
  Platform& platform = Main_.Desktop();
  Session_ = {};
  if (!BeginFit(ws, &platform, Session_)) return;
  Running_ = true;
  PageCursor_ = Main_.Page()->cursor();
  Main_.SetPageCursor(QCursor(Qt::BusyCursor));
  Stop_ = false;  // the run only reads the flag: a press from now on counts, even before its first report
  Dialog_ = new TFitStateDialog(Stop_, platform, &Main_);
  // In the main window's top-left corner: the questions after a run appear in its centre and leave the
  // numbers in view.
  Dialog_->move(Main_.mapToGlobal(QPoint(16, 48)));
  Dialog_->show();
  Dialog_->RepaintFitState();
  Launch();
}

void TFitRunner::Launch() {
  Run_ = std::make_unique<Workspace>(Main_.Ws());
  const int generation = ++Generation_;
  Worker_ = std::thread([this, generation] {
    const TFitRunResult result = RunFit(*Run_, *Reporter_, &Stop_);
    Post([this, generation, result] {
      if (generation == Generation_) RunEnded(result);
    });
  });
}

void TFitRunner::Post(std::function<void()> call) {
  {
    std::lock_guard lock(PostedMutex_);
    Posted_.push_back(std::move(call));
  }
  QMetaObject::invokeMethod(this, "DeliverPosted", Qt::QueuedConnection);
}

// One call at a time: a call that opens a message box may deliver the later ones from its own event loop,
// and they still run in the order they were posted.
void TFitRunner::DeliverPosted() {
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard lock(PostedMutex_);
      if (Posted_.empty()) return;
      call = std::move(Posted_.front());
      Posted_.pop_front();
    }
    call();
  }
}

void TFitRunner::JoinWorker() {
  if (Worker_.joinable()) Worker_.join();
}

void TFitRunner::RunEnded(TFitRunResult result) {
  JoinWorker();
  Workspace& ws = Main_.Ws();
  Platform& platform = Main_.Desktop();
  // Message boxes run their own event loop: the window may close meanwhile and end the run there (or take
  // the runner with it), so after each box nothing is touched unless this run still exists.
  const QPointer<TFitRunner> self(this);
  const int generation = Generation_;
  const auto stillRunning = [&] { return self && Running_ && generation == Generation_; };
  if (result.Status != TFitStatus::Completed) Main_.SetPageCursor(PageCursor_);  // before the messages
  const TRunVerdict verdict = ConcludeRun(ws, *Run_, platform, result, [this](const TFitSummary& summary) {
    if (Dialog_) Dialog_->ShowSummary(summary);
  });
  if (!stillRunning()) return;
  Run_.reset();
  if (verdict == TRunVerdict::Failed) {
    Finish(false);
    return;
  }
  if (verdict == TRunVerdict::Repeat) {
    if (Dialog_) Dialog_->setWindowTitle(QString::fromUtf8(kCaptionFitting));
    Stop_ = false;  // a new run from the refined parameters
    Launch();
    return;
  }
  Finish(true);
}

void TFitRunner::Finish(bool completed) {
  Run_.reset();
  Running_ = false;
  if (Dialog_) {
    Dialog_->hide();
    Dialog_->deleteLater();
  }
  Dialog_ = nullptr;
  Main_.SetPageCursor(PageCursor_);
  EndFit(Main_.Ws(), Main_.Desktop(), Session_, completed, Hooks);
  Main_.RepaintPage();
  Main_.UpdateStatusLine();
  emit Finished(completed);
}

void TFitRunner::Abandon() {
  if (!Running_) return;
  {
    std::lock_guard lock(NoticeMutex_);
    Abandoned_ = true;
  }
  NoticeClosed_.notify_all();
  Stop_ = true;
  JoinWorker();
  ++Generation_;  // the ended run's report is stale
  Finish(false);
  Abandoned_ = false;
}

// Closing the main window during a fit ends the fit first, so the exit saves the peaks with their own flags.
bool TFitRunner::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &Main_ && event->type() == QEvent::Close) Abandon();
  return QObject::eventFilter(watched, event);
}

void InstallFitRun(TFitWindow& main) { new TFitRunner(main); }

TFitRunner* FitRunnerOf(TFitWindow& main) {
  return main.findChild<TFitRunner*>(QStringLiteral("FitRunner"), Qt::FindDirectChildrenOnly);
}

}  // namespace oreval
