// The fitting range dialog.
#include "ui/range_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace oreval {

// The widgets are created without a parent; adding them to the layout installed on this dialog
// makes them its children, which it then deletes.
TRangeDialog::TRangeDialog(const TRangeFields& shown, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("From ... to:"));
  auto* text = new QLabel(QStringLiteral("Please, cofirm or change the \n           fitting range!"));
  From_ = new QLineEdit(QString::fromStdString(shown.From));
  From_->setObjectName(ControlName(kRangeFromId));
  To_ = new QLineEdit(QString::fromStdString(shown.To));
  To_->setObjectName(ControlName(kRangeToId));
  Ok_ = new QPushButton(QStringLiteral("OK"));
  Ok_->setObjectName(ControlName(kRangeOkId));
  // As the default button, OK is also pressed by Enter in either field.
  Ok_->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("From: ")), 0, 0);
  grid->addWidget(From_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("To:")), 1, 0);
  grid->addWidget(To_, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(grid);
  layout->addWidget(Ok_, 0, Qt::AlignHCenter);
  // This is the one connection that accepts. Escape or closing the window rejects the dialog.
  connect(Ok_, &QPushButton::clicked, this, &QDialog::accept);
}

// Null for any other id, including kRangeOkId, which names a button and not a field.
QLineEdit* TRangeDialog::Field(int id) const {
  if (id == kRangeFromId) return From_;
  if (id == kRangeToId) return To_;
  return nullptr;
}

// The texts are returned as typed, neither checked nor converted to numbers.
TRangeFields TRangeDialog::Fields() const { return {From_->text().toStdString(), To_->text().toStdString()}; }

std::optional<TRangeFields> RunRangeDialog(QWidget* parent, const TRangeFields& shown) {
  TRangeDialog dialog(shown, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Fields();
}

}  // namespace oreval
