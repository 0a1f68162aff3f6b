// TMultipleLineDialog: checks and box choices go to the dialog state as they happen, the texts at "Okay".
#include "ui/multiple_line_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace oreval {
namespace {}  // namespace

TMultipleLineDialog::TMultipleLineDialog(TMultipleLineDialogState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), State_(state) {
  setObjectName(QString::fromUtf8(kMultipleLineDialogResource));
  setWindowTitle(QString::fromUtf8(kMultipleLineDialogCaption));
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("File:")), 0, 1);
  for (int k = 0; k < kMaxOrders; ++k) {
    const int checkId = kFirstOrderCheckId + k;
    auto* check = new QCheckBox(QStringLiteral("%1. order").arg(k + 1));
    check->setObjectName(ControlName(checkId));
    check->setChecked(state.OrderChecked(checkId));
    connect(check, &QCheckBox::clicked, this, [this, check, checkId] {
      State_.ToggleOrder(checkId);
      check->setChecked(State_.OrderChecked(checkId));
    });
    Buttons_.insert(checkId, check);

    const int boxId = kFirstOrderBoxId + k;
    auto* box = new QComboBox;
    box->setObjectName(ControlName(boxId));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(20);
    for (const std::string& name : state.Entries(boxId)) box->addItem(FromUtf8(name));
    connect(box, &QComboBox::activated, this, [this, box, boxId](int) {
      State_.SelectEntry(boxId, box->currentText().toStdString());
      ShowBoxTexts();
    });
    Boxes_.insert(boxId, box);
    grid->addWidget(check, k + 1, 0);
    grid->addWidget(box, k + 1, 1);
  }
  outer->addLayout(grid);
  ShowBoxTexts();

  auto* derivative = new QGroupBox(QStringLiteral("Derivative:"));
  auto* form = new QHBoxLayout(derivative);
  const std::pair<int, const char*> derivFields[] = {{kLineDerivOrderId, "Order"}, {kLineDerivPointsId, "Points +/-"}};
  for (const auto& [id, label] : derivFields) {
    auto* field = new QLineEdit(FromUtf8(state.Text(id)));
    field->setObjectName(ControlName(id));
    field->setMaximumWidth(50);
    Fields_.insert(id, field);
    form->addWidget(new QLabel(QString::fromUtf8(label)));
    form->addWidget(field);
  }
  outer->addWidget(derivative);

  auto* buttons = new QHBoxLayout;
  auto* okay = new QPushButton(QStringLiteral("Okay"));
  okay->setObjectName(ControlName(kMultipleOkayId));
  okay->setDefault(true);
  connect(okay, &QPushButton::clicked, this, &TMultipleLineDialog::Okay);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(ControlName(kMultipleCancelId));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* help = new QPushButton(QStringLiteral("H E L P"));
  help->setObjectName(ControlName(kLineHelpId));
  connect(help, &QPushButton::clicked, this,
          [&platform] { platform.OpenHelp(THelpRequest::Context, kMultipleLineHelpContext); });
  Buttons_.insert(kMultipleOkayId, okay);
  Buttons_.insert(kMultipleCancelId, cancel);
  Buttons_.insert(kLineHelpId, help);
  buttons->addWidget(okay);
  buttons->addWidget(cancel);
  buttons->addStretch();
  buttons->addWidget(help);
  outer->addLayout(buttons);
}

void TMultipleLineDialog::ShowBoxTexts() {
  for (auto it = Boxes_.cbegin(); it != Boxes_.cend(); ++it) {
    QComboBox* box = it.value();
    const QString text = FromUtf8(State_.BoxText(it.key()));
    const int index = text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(index);
    box->setEditText(text);
  }
}

void TMultipleLineDialog::Okay() {
  for (auto it = Boxes_.cbegin(); it != Boxes_.cend(); ++it)
    State_.SetBoxText(it.key(), it.value()->currentText().toStdString());
  for (auto it = Fields_.cbegin(); it != Fields_.cend(); ++it)
    State_.SetText(it.key(), it.value()->text().toStdString());
  if (State_.Okay()) {
    accept();
    return;
  }
  // Orders without a file were switched off.
  for (int k = 0; k < kMaxOrders; ++k)
    Buttons_.value(kFirstOrderCheckId + k)->setChecked(State_.OrderChecked(kFirstOrderCheckId + k));
}

bool RunMultipleLineDialog(TMultipleLineDialogState& state, Platform& platform, QWidget* parent) {
  TMultipleLineDialog dialog(state, platform, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace oreval
