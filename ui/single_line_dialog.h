// The single-line analysis dialog ("CLUSTER"): peak buttons, order, structure files, points, interval, derivative.
#pragma once

#include <QDialog>
#include <QHash>

#include "analysis/line_dialogs.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

namespace oreval {

class TSingleLineDialog : public QDialog {
  Q_OBJECT

 public:
  TSingleLineDialog(TSingleLineDialogState& state, Platform& platform, QWidget* parent = nullptr);

  // Controls by their ids, for tests.
  QAbstractButton* Button(int id) const { return Buttons_.value(id, nullptr); }
  QLineEdit* Field(int id) const { return Fields_.value(id, nullptr); }
  QLabel* Label(int id) const { return Labels_.value(id, nullptr); }
  QComboBox* StructureBox() const { return Structure_; }

 private:
  void Okay();

  TSingleLineDialogState& State_;
  QHash<int, QAbstractButton*> Buttons_;
  QHash<int, QLineEdit*> Fields_;
  QHash<int, QLabel*> Labels_;
  QComboBox* Structure_ = nullptr;
};

// The runner of CMSingleLine: the dialog modally; true when closed with OK (its state's Okay has then run).
bool RunSingleLineDialog(TSingleLineDialogState& state, Platform& platform, QWidget* parent);

}  // namespace oreval
