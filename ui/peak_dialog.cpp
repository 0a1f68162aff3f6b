// TPeakDialog: lays out the ten rows and moves texts and check marks between widgets and the editor by id.
#include "ui/peak_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/qt_text.h"
#include "ui/window_fit.h"

namespace oreval {
namespace {

using namespace peakdlg;

struct TColumnSpec {
  const char* Heading;
  bool Editable;
  int Refine;         // refine column 0..5, or −1
  const char* Means;  // the parameter in words, for tooltips
};
// The nine field columns in control order.
constexpr TColumnSpec kColumns[kFieldsPerRow] = {
    {"Position", true, 0, "position (degrees 2\u03b8)"},
    {"Intensity", true, 1, "height (counts)"},
    {"Area", false, -1, "area of the last fit (counts \u00d7 degrees)"},
    {"FWHM", false, -1, "full width at half maximum of the last fit"},
    {"WHMLeft", true, 2, "left half width at half maximum"},
    {"WHMRight", true, 3, "right half width at half maximum"},
    {"Expo_left", true, 4, "left exponent"},
    {"Expo_r", true, 5, "right exponent"},
    {"Int.breadth", false, -1, "integral breadth of the last fit"},
};

QString Means(int c) { return QString::fromUtf8(kColumns[c].Means); }

}  // namespace

TPeakDialog::TPeakDialog(TPeakEditor& editor, QWidget* parent) : QDialog(parent), Editor_(editor) {
  setObjectName(QStringLiteral("PARAMETER"));
  setWindowTitle(QString::fromUtf8(kCaption));
  // The table scrolls inside the dialog where the screen is too small for it; the buttons stay in view.
  auto* body = new QWidget;
  auto* outer = new QVBoxLayout(body);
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
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000.000")) + 10);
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
    auto* heading = new QLabel(QString::fromUtf8(kColumns[c].Heading));
    heading->setToolTip(QStringLiteral("The peak's %1").arg(Means(c)));
    grid->addWidget(heading, 0, g);
    g += kColumns[c].Refine >= 0 ? 2 : 1;
  }
  const int rowButtonColumn = g;

  for (int r = 1; r <= kRows; ++r) {
    grid->addWidget(new QLabel(QString::number(r)), r, 0);
    for (int c = 0; c < kFieldsPerRow; ++c) {
      const int id = FieldId(r, c);
      if (kColumns[c].Editable) {
        grid->addWidget(addEdit(id), r, gridColumn[c]);
        Edits_[id]->setToolTip(QStringLiteral("Peak %1: %2").arg(r).arg(Means(c)));
      } else {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("control_%1").arg(id));
        label->setMinimumWidth(56);
        Controls_.insert(id, label);
        Labels_.insert(id, label);
        grid->addWidget(label, r, gridColumn[c]);
      }
      if (kColumns[c].Refine >= 0) {
        QAbstractButton* refine = addRefine(RefineId(r, kColumns[c].Refine));
        refine->setToolTip(QStringLiteral("Peak %1: refine the %2 (checked) or hold it (clear)").arg(r).arg(Means(c)));
        grid->addWidget(refine, r, gridColumn[c] + 1);
      }
    }
    auto* rowButton = new QPushButton(QStringLiteral("x"));
    rowButton->setCheckable(true);
    rowButton->setMaximumWidth(28);
    rowButton->setToolTip(QStringLiteral("Peak %1: free or hold all six parameters").arg(r));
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
      button->setToolTip(
          (id == plusId ? QStringLiteral("Refine the %1 of all peaks") : QStringLiteral("Hold the %1 of all peaks"))
              .arg(Means(c)));
      pair->addWidget(addButton(id, button));
    }
    grid->addLayout(pair, kRows + 1, gridColumn[c], 1, 2, Qt::AlignRight);
  }

  // Background: y = a x³ + b x² + c x + d, each with its refine button.
  auto* background = new QHBoxLayout;
  background->addWidget(new QLabel(QStringLiteral("Background:")));
  background->addWidget(new QLabel(QStringLiteral("y = ")));
  const char* powers[4] = {"x\u00b3", "x\u00b2", "x", ""};
  const char* terms[4] = {"x\u00b3 coefficient", "x\u00b2 coefficient", "x coefficient", "constant"};
  for (int b = 0; b < 4; ++b) {
    background->addWidget(addEdit(kFirstBackground + b));
    Edits_[kFirstBackground + b]->setMaximumWidth(Edits_[kFirstBackground + b]->minimumWidth() * 3 / 2);
    Edits_[kFirstBackground + b]->setToolTip(QStringLiteral("Background: the %1").arg(QString::fromUtf8(terms[b])));
    QAbstractButton* refine = addRefine(kFirstBackgroundRefine + b);
    refine->setToolTip(
        QStringLiteral("Background: refine the %1 (checked) or hold it (clear)").arg(QString::fromUtf8(terms[b])));
    background->addWidget(refine);
    if (b < 3) background->addWidget(new QLabel(QString::fromUtf8(powers[b]) + QStringLiteral(" +")));
  }
  background->addStretch();
  outer->addLayout(background);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Delete peak no.")));
  for (int r = 1; r <= kRows; ++r) {
    auto* button = new QPushButton(QString::number(r));
    button->setMaximumWidth(32);
    button->setToolTip(QStringLiteral("Delete peak %1; the peaks after it move up").arg(r));
    bottom->addWidget(addButton(kFirstDelete + r - 1, button));
  }
  bottom->addStretch();
  outer->addLayout(bottom);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  actions->addWidget(addButton(kUnlockAll, new QPushButton(QStringLiteral("Unlock all"))));
  actions->addWidget(addButton(kLockAll, new QPushButton(QStringLiteral("Lock all"))));
  Controls_[kUnlockAll]->setToolTip(QStringLiteral("Refine every parameter of every peak"));
  Controls_[kLockAll]->setToolTip(QStringLiteral("Hold every parameter of every peak"));
  auto* ok = new QPushButton(FromUtf8(editor.OkText()));
  ok->setDefault(true);
  actions->addWidget(addButton(kOk, ok));

  auto* scroller = new QScrollArea;
  scroller->setWidget(body);
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroller, 1);
  layout->addLayout(actions);
  const QMargins m = layout->contentsMargins();
  PlaceOverOwner(this, body->sizeHint() +
                           QSize(m.left() + m.right() + 4, m.top() + m.bottom() + actions->sizeHint().height() + 12));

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
