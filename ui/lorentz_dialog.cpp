// TLorentzDialog: the field texts move between the edit controls and the dialog state; "Okay" hands them back.
#include "ui/lorentz_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace oreval {
namespace {}  // namespace

TLorentzDialog::TLorentzDialog(TLorentzDialogState& state, QWidget* parent) : QDialog(parent), State_(state) {
  setObjectName(QString::fromUtf8(kLorentzDialogResource));
  setWindowTitle(QString::fromUtf8(kLorentzDialogCaption));
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  for (const TLorentzField& field : kLorentzFields) {
    auto* edit = new QLineEdit(FromUtf8(state.Text(field.Id)));
    edit->setObjectName(QStringLiteral("control_%1").arg(field.Id));
    edit->setMaxLength(kLorentzFieldLength);
    Fields_.insert(field.Id, edit);
    form->addRow(QString::fromUtf8(field.Label), edit);
  }
  outer->addWidget(new QLabel(QString::fromUtf8(kLorentzNote)));
  Okay_ = new QPushButton(QStringLiteral("Okay"));
  Okay_->setObjectName(QStringLiteral("control_%1").arg(kLorentzOkayId));
  Okay_->setDefault(true);
  connect(Okay_, &QPushButton::clicked, this, &TLorentzDialog::Okay);
  outer->addWidget(Okay_, 0, Qt::AlignHCenter);
}

void TLorentzDialog::Okay() {
  for (const TLorentzField& field : kLorentzFields)
    State_.SetText(field.Id, Fields_.value(field.Id)->text().toStdString());
  accept();
}

bool RunLorentzDialog(TLorentzDialogState& state, QWidget* parent) {
  TLorentzDialog dialog(state, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace oreval
