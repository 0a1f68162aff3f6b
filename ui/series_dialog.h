// "Fit series...": the frames of many files fitted from the current model on a worker thread, in parallel or
// each from the previous result, with a progress bar, a stop button, the table of rows and a plot of one
// parameter against the frame. The same engine as the batch tool's series command (analysis/series.h).
#pragma once

#include <QDialog>
#include <QStringList>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/workspace.h"
#include "display/series_plot.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace oreval {

class TPageView;

class TSeriesDialog : public QDialog {
  Q_OBJECT

 public:
  TSeriesDialog(const Workspace& ws, QWidget* parent = nullptr);
  ~TSeriesDialog() override;

  void SetFiles(const QStringList& files);
  void SetSequential(bool sequential);
  // Starts the run over the files (the Start button).
  void Start();
  bool Running() const { return Running_; }
  // The rows written so far, in frame order, and the frames by status.
  const std::string& Table() const { return Table_; }
  const std::string& Errors() const { return Errors_; }
  int Frames() const { return Frames_; }
  int Done() const { return Done_; }
  int Failed() const { return Failed_; }
  const std::vector<TPlotCurve>& Curves() const { return Curves_; }

 signals:
  void Finished();

 protected:
  void reject() override;

 private:
  void ChooseFiles();
  void FrameDone(std::size_t index, const std::string& rows, const std::string& errors, int status,
                 const std::vector<std::pair<double, double>>& plot);
  void RunEnded();
  void Stop();
  void Join();

  Workspace Start_;  // the model every run starts from
  QStringList Files_;
  QListWidget* List_ = nullptr;
  QCheckBox* Sequential_ = nullptr;
  QComboBox* Parameter_ = nullptr;
  QProgressBar* Progress_ = nullptr;
  QLabel* State_ = nullptr;
  QPlainTextEdit* Rows_ = nullptr;
  TPageView* Plot_ = nullptr;
  QPushButton* StartButton_ = nullptr;
  QPushButton* StopButton_ = nullptr;

  std::thread Worker_;
  std::atomic<bool> StopFlag_{false};
  bool Running_ = false;
  std::string Table_, Errors_;
  // Rows and plotted values of frames done out of frame order, by frame, until every earlier one is done.
  std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>> Pending_;
  std::vector<bool> Arrived_;
  std::size_t Written_ = 0;
  int Frames_ = 0, Done_ = 0, Failed_ = 0;
  int Plotted_ = 0;
  std::vector<TPlotCurve> Curves_;
};

}  // namespace oreval
