// TMultipleLineDialog: checks and box choices go to the fields as they happen, the texts at "Okay".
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
#include "ui/single_line_dialog.h"

namespace oreval {

TMultipleLineDialog::TMultipleLineDialog(Workspace& ws, TMultipleLineFields& fields, Platform& platform,
                                         QWidget* parent)
    : QDialog(parent), Ws_(ws), Platform_(platform), Fields_(fields) {
  setObjectName(QString::fromUtf8(kMultipleLineDialogResource));
  setWindowTitle(QString::fromUtf8(kMultipleLineDialogCaption));
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("File:")), 0, 1);
  for (int k = 0; k < kMaxOrders; ++k) {
    const auto i = static_cast<std::size_t>(k);
    auto* check = new QCheckBox(QStringLiteral("%1. order").arg(k + 1));
    check->setObjectName(ControlName(kFirstOrderCheckId + k));
    connect(check, &QCheckBox::clicked, this, [this, check, k, i] {
      ToggleMultipleLineOrder(Ws_, Fields_, k);
      check->setChecked(Fields_.OrderUsed[i]);
    });
    Buttons_.insert(kFirstOrderCheckId + k, check);

    const int boxId = kFirstOrderBoxId + k;
    auto* box = new QComboBox;
    box->setObjectName(ControlName(boxId));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(20);
    for (const std::string& name : fields.Entries[i]) box->addItem(FromUtf8(name));
    connect(box, &QComboBox::activated, this, [this, box, k](int) {
      SelectOrderFile(Fields_, k, box->currentText().toStdString());
      ShowOrders();
    });
    Boxes_.insert(boxId, box);
    grid->addWidget(check, k + 1, 0);
    grid->addWidget(box, k + 1, 1);
  }
  outer->addLayout(grid);
  ShowOrders();

  auto* derivative = new QGroupBox(QStringLiteral("Derivative:"));
  auto* form = new QHBoxLayout(derivative);
  const struct {
    int Id;
    const char* Label;
    const std::string& Text;
  } derivFields[] = {{kLineDerivOrderId, "Order", fields.Derivative.Order},
                     {kLineDerivPointsId, "Points +/-", fields.Derivative.Points}};
  for (const auto& d : derivFields) {
    auto* edit = new QLineEdit(FromUtf8(d.Text));
    edit->setObjectName(ControlName(d.Id));
    edit->setMaximumWidth(50);
    Edits_.insert(d.Id, edit);
    form->addWidget(new QLabel(QString::fromUtf8(d.Label)));
    form->addWidget(edit);
  }
  outer->addWidget(derivative);
  outer->addWidget(AnalysisFolderLabel(fields.Folder));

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

// The checks and the box texts as the fields hold them.
void TMultipleLineDialog::ShowOrders() {
  for (int k = 0; k < kMaxOrders; ++k) {
    const auto i = static_cast<std::size_t>(k);
    Button(kFirstOrderCheckId + k)->setChecked(Fields_.OrderUsed[i]);
    QComboBox* box = Box(kFirstOrderBoxId + k);
    const QString text = FromUtf8(Fields_.OrderFiles[i]);
    // An empty text is not searched for; it selects no entry, as does a name missing from the
    // list.
    const int index = text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(index);
    // Must follow setCurrentIndex, which changes the edit text itself. Set last, a name that is
    // not in the list still shows.
    box->setEditText(text);
  }
}

void TMultipleLineDialog::Okay() {
  for (int k = 0; k < kMaxOrders; ++k)
    Fields_.OrderFiles[static_cast<std::size_t>(k)] = Box(kFirstOrderBoxId + k)->currentText().toStdString();
  // The order of the values matters: first the derivative's order, then its points.
  Fields_.Derivative = {Field(kLineDerivOrderId)->text().toStdString(),
                        Field(kLineDerivPointsId)->text().toStdString()};
  // The check works on Fields_, so the texts had to be stored before it. On a refusal the dialog
  // stays open and keeps them.
  if (AcceptMultipleLineDialog(Ws_, Platform_, Fields_)) {
    accept();
    return;
  }
  // Orders without a file were switched off.
  for (int k = 0; k < kMaxOrders; ++k)
    Button(kFirstOrderCheckId + k)->setChecked(Fields_.OrderUsed[static_cast<std::size_t>(k)]);
}

bool RunMultipleLineDialog(Workspace& ws, TMultipleLineFields& fields, Platform& platform, QWidget* parent) {
  TMultipleLineDialog dialog(ws, fields, platform, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace oreval
