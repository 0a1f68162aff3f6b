// The single-line analysis dialog ("CLUSTER"): peak buttons, order, structure files, points, interval, derivative.
#pragma once

#include <QDialog>
#include <QHash>
#include <iterator>

#include "analysis/line_dialogs.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

namespace oreval {

inline constexpr const char* kSingleLineDialogResource = "CLUSTER";
inline constexpr const char* kSingleLineDialogCaption = "Single line analysis";
inline constexpr const char* kClusterPrompt = "The line for analysis is a cluster of peaks No.";
inline constexpr const char* kClusterClayLabel = "structure corr. for clay minerals";
inline constexpr int kSingleLineHelpContext = 10;
inline constexpr int kClusterFirstPeakId = 1001;      // buttons 1001 … 1010 for peaks 1 … 10
inline constexpr int kClusterFirstPositionId = 1011;  // position texts 1011 … 1020
inline constexpr int kClusterOrderId = 1060;
inline constexpr int kClusterStructureId = 1040;
inline constexpr int kClusterClayId = 1041;
inline constexpr int kLineDerivOrderId = 1050;  // the derivative fields and the help button of both line dialogs
inline constexpr int kLineDerivPointsId = 1051;
inline constexpr int kLineHelpId = 1052;

// A radio button of the groups "Datapoints" and "Interval", in the order of kDataPointChoices and kIntervalChoices.
struct TLineChoiceControl {
  int Id;
  const char* Label;
};
inline constexpr TLineChoiceControl kDataPointControls[] = {
    {1033, "2048"}, {1030, "1024"}, {1031, "512"}, {1032, "256"}};
inline constexpr TLineChoiceControl kIntervalControls[] = {
    {1038, "20 \u00c5"}, {1035, "10 \u00c5"}, {1036, "5 \u00c5"}, {1037, "2.5 \u00c5"}};
static_assert(std::size(kDataPointControls) == std::size(kDataPointChoices));
static_assert(std::size(kIntervalControls) == std::size(kIntervalChoices));

class TSingleLineDialog : public QDialog {
  Q_OBJECT

 public:
  // The peak buttons change the workspace at once; OK accepts the fields into it.
  TSingleLineDialog(Workspace& ws, TSingleLineFields& fields, Platform& platform, QWidget* parent = nullptr);

  // Controls by their ids, for tests.
  QAbstractButton* Button(int id) const { return Buttons_.value(id, nullptr); }
  QLineEdit* Field(int id) const { return Edits_.value(id, nullptr); }
  QLabel* Label(int id) const { return Labels_.value(id, nullptr); }
  QComboBox* StructureBox() const { return Structure_; }

 private:
  void Okay();

  Workspace& Ws_;
  TSingleLineFields& Fields_;
  QHash<int, QAbstractButton*> Buttons_;
  QHash<int, QLineEdit*> Edits_;
  QHash<int, QLabel*> Labels_;
  QComboBox* Structure_ = nullptr;
};

// The line naming the folder of the analysis files, shown by both line dialogs (object name "analysisFolder").
QLabel* AnalysisFolderLabel(const std::string& folder);

// The runner of CMSingleLine: the dialog modally; true when closed with OK (the fields are then accepted).
bool RunSingleLineDialog(Workspace& ws, TSingleLineFields& fields, Platform& platform, QWidget* parent);

}  // namespace oreval
