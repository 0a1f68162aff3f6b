// TSingleLineDialog: every control moves its value to the dialog state; the peak buttons act at once.
#include "ui/single_line_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace oreval {
namespace {}  // namespace

TSingleLineDialog::TSingleLineDialog(TSingleLineDialogState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), State_(state) {
  setObjectName(QString::fromUtf8(kSingleLineDialogResource));
  setWindowTitle(QString::fromUtf8(kSingleLineDialogCaption));
  auto* outer = new QVBoxLayout(this);

  outer->addWidget(new QLabel(QString::fromUtf8(kClusterPrompt)));
  auto* peaks = new QGridLayout;
  for (int k = 0; k < kMaxPeaks; ++k) {
    const int id = kClusterFirstPeakId + k;
    auto* button = new QPushButton(QString::number(k + 1));
    button->setObjectName(ControlName(id));
    button->setCheckable(true);
    button->setChecked(state.PeakMarked(id));
    connect(button, &QPushButton::clicked, this, [this, button, id] {
      State_.TogglePeak(id);
      button->setChecked(State_.PeakMarked(id));
    });
    Buttons_.insert(id, button);
    const int positionId = kClusterFirstPositionId + k;
    auto* position = new QLabel(FromUtf8(state.PositionText(positionId)));
    position->setObjectName(ControlName(positionId));
    Labels_.insert(positionId, position);
    peaks->addWidget(button, 0, k);
    peaks->addWidget(position, 1, k, Qt::AlignHCenter);
  }
  outer->addLayout(peaks);

  auto* order = new QHBoxLayout;
  auto* orderField = new QLineEdit(FromUtf8(state.Text(kClusterOrderId)));
  orderField->setObjectName(ControlName(kClusterOrderId));
  orderField->setMaximumWidth(50);
  Fields_.insert(kClusterOrderId, orderField);
  order->addWidget(new QLabel(QStringLiteral("This is the")));
  order->addWidget(orderField);
  order->addWidget(new QLabel(QStringLiteral(". order reflection")));
  order->addStretch();
  outer->addLayout(order);

  auto* structure = new QHBoxLayout;
  auto* clay = new QCheckBox(QString::fromUtf8(kClusterClayLabel));
  clay->setObjectName(ControlName(kClusterClayId));
  clay->setEnabled(false);
  Buttons_.insert(kClusterClayId, clay);
  Structure_ = new QComboBox;
  Structure_->setObjectName(ControlName(kClusterStructureId));
  for (const std::string& name : state.StructureFiles()) Structure_->addItem(FromUtf8(name));
  structure->addWidget(clay);
  structure->addWidget(Structure_, 1);
  outer->addLayout(structure);

  auto* groups = new QHBoxLayout;
  auto addGroup = [this, groups](const char* title, const auto& choices) {
    auto* box = new QGroupBox(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(box);
    for (const TRadioChoice& choice : choices) {
      auto* radio = new QRadioButton(QString::fromUtf8(choice.Label));
      radio->setObjectName(ControlName(choice.Id));
      radio->setEnabled(choice.Enabled);
      radio->setChecked(State_.Checked(choice.Id));
      const int id = choice.Id;
      connect(radio, &QRadioButton::toggled, this, [this, id](bool on) {
        if (on) State_.Choose(id);
      });
      Buttons_.insert(choice.Id, radio);
      layout->addWidget(radio);
    }
    groups->addWidget(box);
  };
  addGroup("Datapoints", kDataPointChoices);
  addGroup("Interval", kIntervalChoices);

  auto* derivative = new QGroupBox(QStringLiteral("Derivative:"));
  auto* form = new QGridLayout(derivative);
  const std::pair<int, const char*> derivFields[] = {{kLineDerivOrderId, "Order"}, {kLineDerivPointsId, "Points +/-"}};
  int row = 0;
  for (const auto& [id, label] : derivFields) {
    auto* field = new QLineEdit(FromUtf8(state.Text(id)));
    field->setObjectName(ControlName(id));
    field->setMaximumWidth(50);
    Fields_.insert(id, field);
    form->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
    form->addWidget(field, row++, 1);
  }
  groups->addWidget(derivative);
  outer->addLayout(groups);

  auto* buttons = new QHBoxLayout;
  auto* help = new QPushButton(QStringLiteral("H e l p "));
  help->setObjectName(ControlName(kLineHelpId));
  connect(help, &QPushButton::clicked, this,
          [&platform] { platform.OpenHelp(THelpRequest::Context, kSingleLineHelpContext); });
  auto* ok = new QPushButton(QStringLiteral("Okay"));
  ok->setObjectName(ControlName(1));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TSingleLineDialog::Okay);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(ControlName(2));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  Buttons_.insert(kLineHelpId, help);
  Buttons_.insert(1, ok);
  Buttons_.insert(2, cancel);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  buttons->addWidget(help);
  outer->addLayout(buttons);
}

void TSingleLineDialog::Okay() {
  for (auto it = Fields_.cbegin(); it != Fields_.cend(); ++it)
    State_.SetText(it.key(), it.value()->text().toStdString());
  State_.Okay();
  accept();
}

bool RunSingleLineDialog(TSingleLineDialogState& state, Platform& platform, QWidget* parent) {
  TSingleLineDialog dialog(state, platform, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace oreval
