// The Lorentz-polarization parameters dialog ("LORENZ"): four edit fields by control id over TLorentzDialogState.
#pragma once

#include <QDialog>
#include <QHash>

#include "treatment/lorentz_polarization.h"

class QLineEdit;
class QPushButton;

namespace oreval {

class TLorentzDialog : public QDialog {
  Q_OBJECT

 public:
  TLorentzDialog(TLorentzDialogState& state, QWidget* parent = nullptr);

  QLineEdit* Field(int id) const { return Fields_.value(id, nullptr); }
  QPushButton* OkayButton() const { return Okay_; }

 private:
  void Okay();

  TLorentzDialogState& State_;
  QHash<int, QLineEdit*> Fields_;
  QPushButton* Okay_ = nullptr;
};

// The runner of CMLorentzPolarization: the dialog modally over an opened state; true when closed with "Okay".
bool RunLorentzDialog(TLorentzDialogState& state, QWidget* parent);

}  // namespace oreval
