// The multiple-line analysis dialog ("MULTIPLE"): order checks, one file box per order, derivative fields.
#pragma once

#include <QDialog>
#include <QHash>

#include "analysis/line_dialogs.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace oreval {

class TMultipleLineDialog : public QDialog {
  Q_OBJECT

 public:
  TMultipleLineDialog(TMultipleLineDialogState& state, Platform& platform, QWidget* parent = nullptr);

  QAbstractButton* Button(int id) const { return Buttons_.value(id, nullptr); }
  QComboBox* Box(int id) const { return Boxes_.value(id, nullptr); }
  QLineEdit* Field(int id) const { return Fields_.value(id, nullptr); }

 private:
  void ShowBoxTexts();
  void Okay();

  TMultipleLineDialogState& State_;
  QHash<int, QAbstractButton*> Buttons_;
  QHash<int, QComboBox*> Boxes_;
  QHash<int, QLineEdit*> Fields_;
};

// The runner of CMMultipleLine: the dialog modally; true when closed with "Okay".
bool RunMultipleLineDialog(TMultipleLineDialogState& state, Platform& platform, QWidget* parent);

}  // namespace oreval
