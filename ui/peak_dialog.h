// The peak editor's window ("PARAMETER"): widgets by control id over the plain TPeakEditor.
#pragma once

#include <QDialog>
#include <QHash>

#include "fit/peak_editor.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace oreval {

class TPeakDialog : public QDialog {
  Q_OBJECT

 public:
  TPeakDialog(TPeakEditor& editor, QWidget* parent = nullptr);

  // The widget of a control id (edit fields, texts, buttons), or null.
  QWidget* Control(int id) const { return Controls_.value(id, nullptr); }
  // A button pressed, as a click on it does: the fields go to the editor, the command runs, the
  // widgets show the editor's state again.
  void Press(int id);

 private:
  void ShowState(bool texts);

  TPeakEditor& Editor_;
  QHash<int, QWidget*> Controls_;
  QHash<int, QLineEdit*> Edits_;
  QHash<int, QLabel*> Labels_;
  QHash<int, QAbstractButton*> Checks_;  // refine buttons and row buttons
};

// Runs the dialog modally over the editor (the runner of CMEditPeaks).
void RunPeakDialog(TPeakEditor& editor, QWidget* parent);

}  // namespace oreval
