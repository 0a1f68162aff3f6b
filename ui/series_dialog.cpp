// "Fit series...": the widgets, the worker thread and the rows and plot filled in frame order.
#include "ui/series_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "analysis/series.h"
#include "core/file_io.h"
#include "ui/page_view.h"
#include "ui/qt_text.h"

namespace oreval {

namespace {

// The parameters a series can plot, as the batch tool's --plot names them.
QStringList PlotNames() {
  QStringList names;
  for (const QString& name : FromUtf8(PlotParameterNames()).split(QStringLiteral(", "))) names << name.trimmed();
  return names;
}

}  // namespace

TSeriesDialog::TSeriesDialog(const Workspace& ws, QWidget* parent) : QDialog(parent), Start_(ws) {
  setObjectName(QStringLiteral("SERIES"));
  setWindowTitle(QStringLiteral("Fit series"));
  setModal(false);

  List_ = new QListWidget;
  List_->setMinimumHeight(60);
  auto* files = new QPushButton(QStringLiteral("&Files..."));
  files->setToolTip(QStringLiteral("Choose the scans (every scan, range or frame of each file is one frame)"));
  connect(files, &QPushButton::clicked, this, &TSeriesDialog::ChooseFiles);
  Sequential_ = new QCheckBox(QStringLiteral("Each frame from the previous result (sequential)"));
  Parameter_ = new QComboBox;
  Parameter_->addItems(PlotNames());
  Progress_ = new QProgressBar;
  State_ = new QLabel(QStringLiteral("Every frame starts from the peaks, range and options of the present fit."));
  State_->setWordWrap(true);
  Rows_ = new QPlainTextEdit;
  Rows_->setReadOnly(true);
  Rows_->setLineWrapMode(QPlainTextEdit::NoWrap);
  Plot_ = new TPageView;
  Plot_->setMinimumSize(300, 120);
  Plot_->SetPagePainter([this](Surface& surface) { DrawSeriesPlot(surface, {Plotted_}, Curves_, "Frame"); });

  StartButton_ = new QPushButton(QStringLiteral("&Start"));
  StopButton_ = new QPushButton(QStringLiteral("S&top"));
  StopButton_->setEnabled(false);
  auto* save = new QPushButton(QStringLiteral("Save &table..."));
  auto* close = new QPushButton(QStringLiteral("&Close"));
  connect(StartButton_, &QPushButton::clicked, this, &TSeriesDialog::Start);
  connect(StopButton_, &QPushButton::clicked, this, &TSeriesDialog::Stop);
  connect(close, &QPushButton::clicked, this, &TSeriesDialog::reject);
  connect(save, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save the series table"), QStringLiteral("series.dat"));
    if (!path.isEmpty() && !WriteFileAtomically(path.toStdString(), Table_))
      QMessageBox::warning(this, QStringLiteral("Fit series"),
                           QStringLiteral("%1\ncannot be written; the table is still here.").arg(path));
  });

  auto* form = new QGridLayout;
  form->addWidget(files, 0, 0);
  form->addWidget(List_, 0, 1, 2, 1);
  form->addWidget(Sequential_, 2, 1);
  form->addWidget(new QLabel(QStringLiteral("Plot:")), 3, 0);
  form->addWidget(Parameter_, 3, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {StartButton_, StopButton_, save, close}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Progress_);
  layout->addWidget(State_);
  layout->addWidget(Plot_, 2);
  layout->addWidget(Rows_, 1);
  layout->addLayout(buttons);
  resize(640, 520);
}

TSeriesDialog::~TSeriesDialog() {
  StopFlag_ = true;
  Join();
}

void TSeriesDialog::SetFiles(const QStringList& files) {
  Files_ = files;
  List_->clear();
  List_->addItems(files);
}

void TSeriesDialog::SetSequential(bool sequential) { Sequential_->setChecked(sequential); }

void TSeriesDialog::ChooseFiles() {
  const QStringList files =
      QFileDialog::getOpenFileNames(this, QStringLiteral("Scans of the series"), FromUtf8(Start_.Scan.Dir));
  if (!files.isEmpty()) SetFiles(files);
}

void TSeriesDialog::Start() {
  if (Running_ || Files_.isEmpty()) return;
  Join();
  std::vector<std::string> files;
  for (const QString& f : Files_) files.push_back(f.toStdString());
  auto source = std::make_shared<TFrameSource>(files, std::nullopt, std::nullopt, Start_.Scan.FileFormat);
  auto frames = std::make_shared<std::vector<TFrame>>(source->List());
  Frames_ = static_cast<int>(frames->size());
  Done_ = Failed_ = 0;
  Written_ = 0;
  Table_.clear();
  Errors_.clear();
  Pending_.assign(frames->size(), {});
  Arrived_.assign(frames->size(), false);
  Curves_.clear();
  Rows_->clear();
  Plotted_ = std::max(0, Parameter_->currentIndex());
  Progress_->setRange(0, std::max(Frames_, 1));
  Progress_->setValue(0);
  State_->setText(QStringLiteral("Fitting %1 frames...").arg(Frames_));
  StopFlag_ = false;
  Running_ = true;
  StartButton_->setEnabled(false);
  StopButton_->setEnabled(true);
  const bool sequential = Sequential_->isChecked();
  const int plotted = Plotted_;
  Worker_ = std::thread([this, source, frames, sequential, plotted] {
    // The model, range and options as they stand: no new peaks, the run's settings from the workspace.
    TSeriesRun run(TFitRequest{}, *source, Start_, {plotted}, StopFlag_);
    const auto done = [this](std::size_t i, TFrameResult r) {
      QMetaObject::invokeMethod(
          this, [this, i, r = std::move(r)] { FrameDone(i, r.Rows, r.Errors, static_cast<int>(r.Status), r.Plot); },
          Qt::QueuedConnection);
    };
    if (sequential)
      run.Sequential(*frames, done);
    else
      run.Parallel(*frames, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), done);
    QMetaObject::invokeMethod(
        this, [this] { RunEnded(); }, Qt::QueuedConnection);
  });
}

void TSeriesDialog::FrameDone(std::size_t index, const std::string& rows, const std::string& errors, int status,
                              const std::vector<std::pair<double, double>>& plot) {
  if (index >= Pending_.size()) return;
  ++Done_;
  if (status == static_cast<int>(TFrameStatus::Failed) || status == static_cast<int>(TFrameStatus::NotRead)) ++Failed_;
  Pending_[index].first = rows;
  if (status != static_cast<int>(TFrameStatus::NotRead)) Pending_[index].second = plot;
  Arrived_[index] = true;
  // Rows and plot points go out in frame order, as the batch tool writes them; later frames wait.
  for (; Written_ < Pending_.size() && Arrived_[Written_]; ++Written_) {
    auto& [frameRows, framePlot] = Pending_[Written_];
    Table_ += frameRows;
    if (!frameRows.empty()) Rows_->appendPlainText(FromUtf8(frameRows).trimmed());
    for (std::size_t j = 0; j < framePlot.size(); ++j) {
      if (Curves_.size() <= j) Curves_.push_back({Plotted_, static_cast<int>(j), {}, {}, {}});
      Curves_[j].X.push_back(static_cast<double>(Written_ + 1));
      Curves_[j].Y.push_back(framePlot[j].first);
      Curves_[j].Sigma.push_back(framePlot[j].second);
    }
    frameRows.clear();
    framePlot.clear();
  }
  if (!errors.empty()) {
    Errors_ += errors;
    Rows_->appendPlainText(FromUtf8(errors).trimmed());
  }
  Progress_->setValue(Done_);
  Plot_->update();
}

void TSeriesDialog::RunEnded() {
  Join();
  Running_ = false;
  StartButton_->setEnabled(true);
  StopButton_->setEnabled(false);
  const QString stopped = StopFlag_ ? QStringLiteral(" Stopped by you.") : QString();
  State_->setText(
      QStringLiteral("%1 of %2 frames fitted, %3 failed.%4").arg(Done_).arg(Frames_).arg(Failed_).arg(stopped));
  emit Finished();
}

void TSeriesDialog::Stop() { StopFlag_ = true; }

void TSeriesDialog::Join() {
  if (Worker_.joinable()) Worker_.join();
}

void TSeriesDialog::reject() {
  StopFlag_ = true;
  Join();
  QDialog::reject();
}

}  // namespace oreval
