// The multiple-line analysis dialog ("MULTIPLE"): order checks, one file box per order, derivative fields.
#pragma once

#include <QDialog>
#include <QHash>

#include "analysis/line_dialogs.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace oreval {

inline constexpr const char* kMultipleLineDialogResource = "MULTIPLE";
inline constexpr const char* kMultipleLineDialogCaption = "Multiple line analysis";
inline constexpr int kMultipleLineHelpContext = 11;
inline constexpr int kFirstOrderCheckId = 101;  // 101 … 106: "1. order" … "6. order"
inline constexpr int kFirstOrderBoxId = 120;    // combo boxes 120 … 125
inline constexpr int kMultipleOkayId = 150;
inline constexpr int kMultipleCancelId = 151;

class TMultipleLineDialog : public QDialog {
  Q_OBJECT

 public:
  // The order checks change the workspace at once; "Okay" accepts the fields into it or keeps the dialog open.
  TMultipleLineDialog(Workspace& ws, TMultipleLineFields& fields, Platform& platform, QWidget* parent = nullptr);

  QAbstractButton* Button(int id) const { return Buttons_.value(id, nullptr); }
  QComboBox* Box(int id) const { return Boxes_.value(id, nullptr); }
  QLineEdit* Field(int id) const { return Edits_.value(id, nullptr); }

 private:
  void ShowOrders();
  void Okay();

  Workspace& Ws_;
  Platform& Platform_;
  TMultipleLineFields& Fields_;
  QHash<int, QAbstractButton*> Buttons_;
  QHash<int, QComboBox*> Boxes_;
  QHash<int, QLineEdit*> Edits_;
};

// The runner of CMMultipleLine: the dialog modally; true when closed with "Okay" (the fields are then accepted).
bool RunMultipleLineDialog(Workspace& ws, TMultipleLineFields& fields, Platform& platform, QWidget* parent);

}  // namespace oreval
