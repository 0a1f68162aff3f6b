// TPeakDialog: lays out the ten rows and moves texts and check marks between widgets and the editor by id.
#include "ui/peak_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace oreval {
namespace {

using namespace peakdlg;

struct TColumnSpec {
  const char* Heading;
  bool Editable;
  int Refine;  // refine column 0..5, or −1
};
// The nine field columns in control order.
constexpr TColumnSpec kColumns[kFieldsPerRow] = {
    {"Position", true, 0},  {"Intensity", true, 1}, {"Area", false, -1},
    {"FWHM", false, -1},    {"WHMLeft", true, 2},   {"WHMRight", true, 3},
    {"Expo_left", true, 4}, {"Expo_r", true, 5},    {"Int.breadth", false, -1},
};

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TPeakDialog::TPeakDialog(TPeakEditor& editor, QWidget* parent) : QDialog(parent), Editor_(editor) {
  setObjectName(QStringLiteral("PARAMETER"));
  setWindowTitle(QString::fromUtf8(kCaption));
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  outer->addLayout(grid);

  auto addButton = [this](int id, QAbstractButton* button) {
    button->setObjectName(QStringLiteral("control_%1").arg(id));
    Controls_.insert(id, button);
    connect(button, &QAbstractButton::clicked, this, [this, id] { Press(id); });
    return button;
  };
  auto addEdit = [this](int id) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("control_%1").arg(id));
    edit->setMaxLength(kFieldLength);
    edit->setMinimumWidth(64);
    Controls_.insert(id, edit);
    Edits_.insert(id, edit);
    return edit;
  };
  auto addRefine = [&](int id) {
    auto* radio = new QRadioButton;
    radio->setAutoExclusive(false);
    Checks_.insert(id, radio);
    return addButton(id, radio);
  };

  // Grid column of each field column; an editable column with a refine button takes two.
  int gridColumn[kFieldsPerRow];
  int g = 1;
  for (int c = 0; c < kFieldsPerRow; ++c) {
    gridColumn[c] = g;
    grid->addWidget(new QLabel(QString::fromUtf8(kColumns[c].Heading)), 0, g);
    g += kColumns[c].Refine >= 0 ? 2 : 1;
  }
  const int rowButtonColumn = g;

  for (int r = 1; r <= kRows; ++r) {
    grid->addWidget(new QLabel(QString::number(r)), r, 0);
    for (int c = 0; c < kFieldsPerRow; ++c) {
      const int id = FieldId(r, c);
      if (kColumns[c].Editable) {
        grid->addWidget(addEdit(id), r, gridColumn[c]);
      } else {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("control_%1").arg(id));
        label->setMinimumWidth(56);
        Controls_.insert(id, label);
        Labels_.insert(id, label);
        grid->addWidget(label, r, gridColumn[c]);
      }
      if (kColumns[c].Refine >= 0) grid->addWidget(addRefine(RefineId(r, kColumns[c].Refine)), r, gridColumn[c] + 1);
    }
    auto* rowButton = new QPushButton(QStringLiteral("x"));
    rowButton->setCheckable(true);
    rowButton->setMaximumWidth(28);
    Checks_.insert(kFirstRowButton + r - 1, rowButton);
    grid->addWidget(addButton(kFirstRowButton + r - 1, rowButton), r, rowButtonColumn);
  }

  // "+" and "-" under each refine column.
  for (int c = 0; c < kFieldsPerRow; ++c) {
    if (kColumns[c].Refine < 0) continue;
    const int plusId = kFirstColumnButton + 2 * kColumns[c].Refine;
    auto* pair = new QHBoxLayout;
    for (int id : {plusId, plusId + 1}) {
      auto* button = new QPushButton(id == plusId ? QStringLiteral("+") : QStringLiteral("-"));
      button->setMaximumWidth(24);
      pair->addWidget(addButton(id, button));
    }
    grid->addLayout(pair, kRows + 1, gridColumn[c], 1, 2, Qt::AlignRight);
  }

  // Background: y = a x³ + b x² + c x + d, each with its refine button.
  auto* background = new QHBoxLayout;
  background->addWidget(new QLabel(QStringLiteral("Background:")));
  background->addWidget(new QLabel(QStringLiteral("y = ")));
  const char* powers[4] = {"x\u00b3", "x\u00b2", "x", ""};
  for (int b = 0; b < 4; ++b) {
    background->addWidget(addEdit(kFirstBackground + b));
    background->addWidget(addRefine(kFirstBackgroundRefine + b));
    if (b < 3) background->addWidget(new QLabel(QString::fromUtf8(powers[b]) + QStringLiteral(" +")));
  }
  background->addStretch();
  outer->addLayout(background);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Delete peak no.")));
  for (int r = 1; r <= kRows; ++r) {
    auto* button = new QPushButton(QString::number(r));
    button->setMaximumWidth(32);
    bottom->addWidget(addButton(kFirstDelete + r - 1, button));
  }
  bottom->addStretch();
  bottom->addWidget(addButton(kUnlockAll, new QPushButton(QStringLiteral("Unlock all"))));
  bottom->addWidget(addButton(kLockAll, new QPushButton(QStringLiteral("Lock all"))));
  auto* ok = new QPushButton(FromUtf8(editor.OkText()));
  ok->setDefault(true);
  bottom->addWidget(addButton(kOk, ok));
  outer->addLayout(bottom);

  ShowState(true);
}

void TPeakDialog::Press(int id) {
  for (auto it = Edits_.cbegin(); it != Edits_.cend(); ++it)
    Editor_.SetText(it.key(), it.value()->text().toStdString());
  const TPeakCommandResult result = Editor_.Command(id);
  ShowState(result == TPeakCommandResult::Refresh);
  if (result == TPeakCommandResult::Close) accept();
  if (result == TPeakCommandResult::Fault) reject();
}

void TPeakDialog::ShowState(bool texts) {
  if (texts) {
    for (auto it = Edits_.cbegin(); it != Edits_.cend(); ++it) it.value()->setText(FromUtf8(Editor_.Text(it.key())));
    for (auto it = Labels_.cbegin(); it != Labels_.cend(); ++it) it.value()->setText(FromUtf8(Editor_.Text(it.key())));
  }
  for (auto it = Checks_.cbegin(); it != Checks_.cend(); ++it) {
    const int id = it.key();
    const bool row = id >= kFirstRowButton && id < kFirstRowButton + kRows;
    it.value()->setChecked(row ? Editor_.RowPressed(id - kFirstRowButton + 1) : Editor_.Checked(id));
  }
}

void RunPeakDialog(TPeakEditor& editor, QWidget* parent) {
  TPeakDialog dialog(editor, parent);
  dialog.exec();
}

}  // namespace oreval
