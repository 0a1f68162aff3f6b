// TPeakDialog: lays out the ten rows under their control ids and moves texts and marks between widgets and model.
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

// Refine means something only where Refined is true. The other entries leave it value-initialised,
// which is the enum's zero value and not a "none" mark, so test Refined first.
struct TColumnLayout {
  const char* Heading;
  bool Editable;
  bool Refined;  // has a refine button, the one of Refine
  TRefineColumn Refine;
  const char* Means;  // the parameter in words, for tooltips
};
// The nine field columns in control order.
constexpr TColumnLayout kColumns[kPeakColumns] = {
    {"Position", true, true, TRefineColumn::Position, "position (degrees 2\u03b8)"},
    {"Intensity", true, true, TRefineColumn::Height, "height (counts)"},
    {"Area", false, false, {}, "area of the last fit (counts \u00d7 degrees)"},
    {"FWHM", false, false, {}, "full width at half maximum of the last fit"},
    {"WHMLeft", true, true, TRefineColumn::WhmLeft, "left half width at half maximum"},
    {"WHMRight", true, true, TRefineColumn::WhmRight, "right half width at half maximum"},
    {"Expo_left", true, true, TRefineColumn::ExpoLeft, "left exponent"},
    {"Expo_r", true, true, TRefineColumn::ExpoRight, "right exponent"},
    {"Int.breadth", false, false, {}, "integral breadth of the last fit"},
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

  auto addButton = [this](int id, QAbstractButton* button, const TPeakCommand& command) {
    button->setObjectName(ControlName(id));
    Controls_.insert(id, button);
    connect(button, &QAbstractButton::clicked, this, [this, command] { Press(command); });
    return button;
  };
  auto addEdit = [this](int id) {
    auto* edit = new QLineEdit;
    edit->setObjectName(ControlName(id));
    edit->setMaxLength(kPeakFieldLength);
    // As wide as the longest number the columns show, not a line edit's default of some 17 characters: the
    // table then fits an 800-pixel screen without sideways scrolling.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000.000")) + 10);
    Controls_.insert(id, edit);
    return edit;
  };
  auto addRefine = [&](int id, const TPeakCommand& command) {
    auto* radio = new QRadioButton;
    radio->setAutoExclusive(false);
    return addButton(id, radio, command);
  };

  // Grid column of each field column; an editable column with a refine button takes two.
  int gridColumn[kPeakColumns];
  std::array<QLabel*, kPeakColumns> headings{};
  int g = 1;
  for (int c = 0; c < kPeakColumns; ++c) {
    gridColumn[c] = g;
    auto* heading = new QLabel(QString::fromUtf8(kColumns[c].Heading));
    headings[static_cast<std::size_t>(c)] = heading;
    heading->setToolTip(QStringLiteral("The peak's %1").arg(Means(c)));
    grid->addWidget(heading, 0, g);
    g += kColumns[c].Refined ? 2 : 1;
  }
  const int rowButtonColumn = g;

  for (int r = 1; r <= kPeakRows; ++r) {
    const auto row = static_cast<std::size_t>(r - 1);
    RowNumbers_[row] = new QLabel(QString::number(r));
    grid->addWidget(RowNumbers_[row], r, 0);
    for (int c = 0; c < kPeakColumns; ++c) {
      const TColumnLayout& layout = kColumns[c];
      const int id = FieldId(r, static_cast<TPeakColumn>(c));
      const auto column = static_cast<std::size_t>(c);
      if (layout.Editable) {
        Edits_[row][column] = addEdit(id);
        Edits_[row][column]->setToolTip(QStringLiteral("Peak %1: %2").arg(r).arg(Means(c)));
        grid->addWidget(Edits_[row][column], r, gridColumn[c]);
      } else {
        auto* label = new QLabel;
        label->setObjectName(ControlName(id));
        label->setMinimumWidth(56);
        Controls_.insert(id, label);
        Labels_[row][column] = label;
        grid->addWidget(label, r, gridColumn[c]);
      }
      if (layout.Refined) {
        QAbstractButton* refine = addRefine(RefineId(r, layout.Refine), TPeakCommand::ToggleRefine(r, layout.Refine));
        refine->setToolTip(QStringLiteral("Peak %1: refine the %2 (checked) or hold it (clear)").arg(r).arg(Means(c)));
        Refines_[row][static_cast<std::size_t>(layout.Refine)] = refine;
        grid->addWidget(refine, r, gridColumn[c] + 1);
      }
    }
    auto* rowButton = new QPushButton(QStringLiteral("x"));
    rowButton->setCheckable(true);
    rowButton->setMaximumWidth(28);
    rowButton->setToolTip(QStringLiteral("Peak %1: free or hold all six parameters").arg(r));
    RowButtons_[row] = rowButton;
    grid->addWidget(addButton(kFirstRowButton + r - 1, rowButton, TPeakCommand::ToggleRow(r)), r, rowButtonColumn);
  }

  // "+" and "-" under each refine column.
  for (int c = 0; c < kPeakColumns; ++c) {
    const TColumnLayout& layout = kColumns[c];
    if (!layout.Refined) continue;
    auto* pair = new QHBoxLayout;
    for (const bool on : {true, false}) {
      auto* button = new QPushButton(on ? QStringLiteral("+") : QStringLiteral("-"));
      button->setMaximumWidth(24);
      button->setToolTip(
          (on ? QStringLiteral("Refine the %1 of all peaks") : QStringLiteral("Hold the %1 of all peaks"))
              .arg(Means(c)));
      pair->addWidget(addButton(ColumnButtonId(layout.Refine, on), button, TPeakCommand::ColumnAll(layout.Refine, on)));
    }
    grid->addLayout(pair, kPeakRows + 1, gridColumn[c], 1, 2, Qt::AlignRight);
  }

  // Background: y = a x³ + b x² + c x + d, each with its refine button.
  auto* background = new QHBoxLayout;
  background->addWidget(new QLabel(QStringLiteral("Background:")));
  background->addWidget(new QLabel(QStringLiteral("y = ")));
  const char* powers[kBackgroundTerms] = {"x\u00b3", "x\u00b2", "x", ""};
  const char* terms[kBackgroundTerms] = {"x\u00b3 coefficient", "x\u00b2 coefficient", "x coefficient", "constant"};
  for (int b = 0; b < kBackgroundTerms; ++b) {
    const auto term = static_cast<std::size_t>(b);
    QLineEdit* edit = addEdit(kFirstBackground + b);
    BackgroundEdits_[term] = edit;
    background->addWidget(edit);
    edit->setMaximumWidth(edit->minimumWidth() * 3 / 2);
    edit->setToolTip(QStringLiteral("Background: the %1").arg(QString::fromUtf8(terms[b])));
    QAbstractButton* refine = addRefine(kFirstBackgroundRefine + b, TPeakCommand::ToggleBackgroundRefine(b));
    refine->setToolTip(
        QStringLiteral("Background: refine the %1 (checked) or hold it (clear)").arg(QString::fromUtf8(terms[b])));
    BackgroundRefines_[term] = refine;
    background->addWidget(refine);
    if (b < kBackgroundTerms - 1)
      background->addWidget(new QLabel(QString::fromUtf8(powers[b]) + QStringLiteral(" +")));
  }
  background->addStretch();
  outer->addLayout(background);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Delete peak no.")));
  for (int r = 1; r <= kPeakRows; ++r) {
    auto* button = new QPushButton(QString::number(r));
    button->setMaximumWidth(32);
    button->setToolTip(QStringLiteral("Delete peak %1; the peaks after it move up").arg(r));
    bottom->addWidget(addButton(kFirstDelete + r - 1, button, TPeakCommand::DeletePeak(r)));
  }
  bottom->addStretch();
  outer->addLayout(bottom);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  actions->addWidget(addButton(kUnlockAll, new QPushButton(QStringLiteral("Unlock all")), TPeakCommand::UnlockAll()));
  actions->addWidget(addButton(kLockAll, new QPushButton(QStringLiteral("Lock all")), TPeakCommand::LockAll()));
  Controls_[kUnlockAll]->setToolTip(QStringLiteral("Refine every parameter of every peak"));
  Controls_[kLockAll]->setToolTip(QStringLiteral("Hold every parameter of every peak"));
  auto* ok = new QPushButton(FromUtf8(editor.Model().OkText));
  ok->setDefault(true);
  actions->addWidget(addButton(kOk, ok, TPeakCommand::Ok()));

  // Where the screen is too narrow for the whole table, the read-only results of the last fit (area, FWHM,
  // integral breadth) give way, so every field stays in view without sideways scrolling; the results window
  // shows them, and each row's number carries them in its tooltip.
  const QMargins bodyMargins = outer->contentsMargins();
  const int room = ScreenAreaOf(this).width() - 60 - bodyMargins.left() - bodyMargins.right();
  if (body->sizeHint().width() > room) {
    for (std::size_t c = 0; c < kPeakColumns; ++c) {
      if (kColumns[c].Editable) continue;
      headings[c]->hide();
      for (std::size_t r = 0; r < kPeakRows; ++r) Labels_[r][c]->hide();
    }
  }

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

// Carries out one command in a fixed order: typed texts into the model, the command on the model,
// then the model back to the widgets. Copying first lets the command work on what the user sees.
// Labels are not copied back, since the user cannot change them.
void TPeakDialog::Press(const TPeakCommand& command) {
  TPeakEditorModel& model = Editor_.Model();
  for (std::size_t r = 0; r < kPeakRows; ++r)
    for (std::size_t c = 0; c < kPeakColumns; ++c)
      if (Edits_[r][c]) model.Rows[r].Fields[c] = Edits_[r][c]->text().toStdString();
  for (std::size_t b = 0; b < kBackgroundTerms; ++b)
    model.BackgroundFields[b] = BackgroundEdits_[b]->text().toStdString();
  const TPeakCommandResult result = Editor_.Command(command);
  // Texts are rewritten only on Refresh; after another result the typed texts stay as they are.
  // The marks are set in either case, because the click itself may already have flipped a button.
  ShowState(result == TPeakCommandResult::Refresh);
  // Close and Fault both end a running exec(), with the accepted and the rejected result; other
  // results leave the dialog open.
  if (result == TPeakCommandResult::Close) accept();
  if (result == TPeakCommandResult::Fault) reject();
}

void TPeakDialog::ShowState(bool texts) {
  const TPeakEditorModel& model = Editor_.Model();
  for (std::size_t r = 0; r < kPeakRows; ++r) {
    const TPeakRowModel& row = model.Rows[r];
    for (std::size_t c = 0; c < kPeakColumns && texts; ++c) {
      if (Edits_[r][c]) Edits_[r][c]->setText(FromUtf8(row.Fields[c]));
      if (Labels_[r][c]) Labels_[r][c]->setText(FromUtf8(row.Fields[c]));
    }
    QStringList results;
    for (std::size_t c = 0; c < kPeakColumns; ++c)
      if (!kColumns[c].Editable)
        results << QStringLiteral("%1 %2").arg(QString::fromUtf8(kColumns[c].Heading), FromUtf8(row.Fields[c]));
    RowNumbers_[r]->setToolTip(QStringLiteral("Peak %1: ").arg(r + 1) + results.join(QStringLiteral(", ")));
    for (std::size_t c = 0; c < kRefineColumns; ++c) Refines_[r][c]->setChecked(row.Refines[c]);
    RowButtons_[r]->setChecked(row.Pressed);
  }
  for (std::size_t b = 0; b < kBackgroundTerms; ++b) {
    if (texts) BackgroundEdits_[b]->setText(FromUtf8(model.BackgroundFields[b]));
    BackgroundRefines_[b]->setChecked(model.BackgroundRefines[b]);
  }
}

// The result of exec() is not passed on; what the user did is found in the editor, which the
// dialog worked on directly.
void RunPeakDialog(TPeakEditor& editor, QWidget* parent) {
  TPeakDialog dialog(editor, parent);
  dialog.exec();
}

}  // namespace oreval
