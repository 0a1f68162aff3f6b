// TLorentzDialog: the field texts move between the edit controls and TLorentzFields; "Okay" hands them back.
#include "ui/lorentz_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace oreval {

// Fills one edit per entry of kLorentzControls from the caller's fields, and writes the texts back
// only when Okay is clicked. The table index ties the parts together: Edits_[i] belongs to
// kLorentzControls[i], and both Field and Okay rely on that pairing. The fields are held by
// reference, so they must outlive the dialog; closing it another way leaves them unchanged. Texts
// are stored as typed, with no number check here.
TLorentzDialog::TLorentzDialog(TLorentzFields& fields, QWidget* parent) : QDialog(parent), Fields_(fields) {
  setObjectName(QString::fromUtf8(kLorentzDialogResource));
  setWindowTitle(QString::fromUtf8(kLorentzDialogCaption));
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  for (std::size_t i = 0; i < std::size(kLorentzControls); ++i) {
    const TLorentzControl& control = kLorentzControls[i];
    auto* edit = new QLineEdit(FromUtf8(fields.*control.Field));
    edit->setObjectName(ControlName(control.Id));
    // A starting text longer than the limit is cut here, and Okay would then store the shortened
    // text.
    edit->setMaxLength(kLorentzFieldLength);
    Edits_[i] = edit;
    form->addRow(QString::fromUtf8(control.Label), edit);
  }
  outer->addWidget(new QLabel(QString::fromUtf8(kLorentzNote)));
  Okay_ = new QPushButton(QStringLiteral("Okay"));
  Okay_->setObjectName(ControlName(kLorentzOkayId));
  Okay_->setDefault(true);
  connect(Okay_, &QPushButton::clicked, this, &TLorentzDialog::Okay);
  outer->addWidget(Okay_, 0, Qt::AlignHCenter);
}

// Searches the table by id: 103 matches entry 2 and so gives Edits_[2].
QLineEdit* TLorentzDialog::Field(int id) const {
  for (std::size_t i = 0; i < std::size(kLorentzControls); ++i)
    if (kLorentzControls[i].Id == id) return Edits_[i];
  return nullptr;
}

void TLorentzDialog::Okay() {
  for (std::size_t i = 0; i < std::size(kLorentzControls); ++i)
    Fields_.*kLorentzControls[i].Field = Edits_[i]->text().toStdString();
  accept();
}

bool RunLorentzDialog(TLorentzFields& fields, QWidget* parent) {
  TLorentzDialog dialog(fields, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace oreval
