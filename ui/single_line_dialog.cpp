// TSingleLineDialog: the controls show TSingleLineFields; the peak buttons act at once, the rest is taken at OK.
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
#include <span>

#include "ui/qt_text.h"

namespace oreval {
namespace {
constexpr int kPeaksPerRow = 5;
}  // namespace

TSingleLineDialog::TSingleLineDialog(Workspace& ws, TSingleLineFields& fields, Platform& platform, QWidget* parent)
    : QDialog(parent), Ws_(ws), Fields_(fields) {
  setObjectName(QString::fromUtf8(kSingleLineDialogResource));
  setWindowTitle(QString::fromUtf8(kSingleLineDialogCaption));
  auto* outer = new QVBoxLayout(this);

  outer->addWidget(new QLabel(QString::fromUtf8(kClusterPrompt)));
  auto* peaks = new QGridLayout;
  for (int k = 0; k < kMaxPeaks; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const int id = kClusterFirstPeakId + k;
    auto* button = new QPushButton(QString::number(k + 1));
    button->setObjectName(ControlName(id));
    button->setCheckable(true);
    button->setChecked(fields.PeakMarked[i]);
    button->setEnabled(k < fields.PeakCount);
    connect(button, &QPushButton::clicked, this, [this, button, k, i] {
      ToggleSingleLinePeak(Ws_, Fields_, k);
      button->setChecked(Fields_.PeakMarked[i]);
    });
    Buttons_.insert(id, button);
    const int positionId = kClusterFirstPositionId + k;
    auto* position = new QLabel(FromUtf8(fields.PeakPositions[i]));
    position->setObjectName(ControlName(positionId));
    Labels_.insert(positionId, position);
    // Two rows of five: ten buttons with their positions in one row are wider than an 800-pixel screen.
    const int row = 2 * (k / kPeaksPerRow), column = k % kPeaksPerRow;
    peaks->addWidget(button, row, column);
    peaks->addWidget(position, row + 1, column, Qt::AlignHCenter);
  }
  outer->addLayout(peaks);

  auto addEdit = [this](int id, const std::string& text) {
    auto* edit = new QLineEdit(FromUtf8(text));
    edit->setObjectName(ControlName(id));
    edit->setMaximumWidth(50);
    Edits_.insert(id, edit);
    return edit;
  };
  auto* order = new QHBoxLayout;
  order->addWidget(new QLabel(QStringLiteral("This is the")));
  order->addWidget(addEdit(kClusterOrderId, fields.ReflectionOrder));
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
  for (const std::string& name : fields.StructureFiles) Structure_->addItem(FromUtf8(name));
  structure->addWidget(clay);
  structure->addWidget(Structure_, 1);
  outer->addLayout(structure);

  auto* groups = new QHBoxLayout;
  auto addGroup = [this, groups](const char* title, std::span<const TLineChoice> choices,
                                 std::span<const TLineChoiceControl> controls, std::optional<float>& chosen) {
    auto* box = new QGroupBox(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(box);
    for (std::size_t i = 0; i < choices.size(); ++i) {
      const float value = choices[i].Value;
      auto* radio = new QRadioButton(QString::fromUtf8(controls[i].Label));
      radio->setObjectName(ControlName(controls[i].Id));
      radio->setEnabled(choices[i].Enabled);
      radio->setChecked(chosen == value);
      connect(radio, &QRadioButton::toggled, this, [&chosen, value](bool on) {
        if (on) chosen = value;
      });
      Buttons_.insert(controls[i].Id, radio);
      layout->addWidget(radio);
    }
    groups->addWidget(box);
  };
  addGroup("Datapoints", kDataPointChoices, kDataPointControls, Fields_.DataPoints);
  addGroup("Interval", kIntervalChoices, kIntervalControls, Fields_.Interval);

  auto* derivative = new QGroupBox(QStringLiteral("Derivative:"));
  auto* form = new QGridLayout(derivative);
  form->addWidget(new QLabel(QStringLiteral("Order")), 0, 0);
  form->addWidget(addEdit(kLineDerivOrderId, fields.Derivative.Order), 0, 1);
  form->addWidget(new QLabel(QStringLiteral("Points +/-")), 1, 0);
  form->addWidget(addEdit(kLineDerivPointsId, fields.Derivative.Points), 1, 1);
  groups->addWidget(derivative);
  outer->addLayout(groups);
  outer->addWidget(AnalysisFolderLabel(fields.Folder));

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

// The texts are copied unchecked, and before AcceptSingleLineDialog, which gets its input from
// Fields_. accept() comes last and makes exec return Accepted.
void TSingleLineDialog::Okay() {
  Fields_.ReflectionOrder = Field(kClusterOrderId)->text().toStdString();
  Fields_.Derivative = {Field(kLineDerivOrderId)->text().toStdString(),
                        Field(kLineDerivPointsId)->text().toStdString()};
  AcceptSingleLineDialog(Ws_, Fields_);
  accept();
}

QLabel* AnalysisFolderLabel(const std::string& folder) {
  auto* label = new QLabel(QString::fromUtf8(kAnalysisFolderLabel) + FromUtf8(folder.empty() ? "./" : folder));
  label->setObjectName(QStringLiteral("analysisFolder"));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// exec blocks until the dialog closes, so it can live on the stack. Cancel and Escape both give
// false.
bool RunSingleLineDialog(Workspace& ws, TSingleLineFields& fields, Platform& platform, QWidget* parent) {
  TSingleLineDialog dialog(ws, fields, platform, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace oreval
