// The Wavelength dialog lays out core's wavelengths; the click rule is core's too.
#include "ui/wavelength_dialog.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/qt_text.h"

namespace oreval {

// Builds the grid from kWavelengthForm, one row per anode and one button per line, then lets a
// click write the choice to the workspace and close the dialog as accepted. The workspace is held
// by reference, so it must outlive the dialog.
TWavelengthDialog::TWavelengthDialog(Workspace& ws, QWidget* parent) : QDialog(parent), Ws_(ws) {
  setObjectName(QStringLiteral("WAVEL"));
  setWindowTitle(QString::fromLatin1(kWavelengthCaption));
  auto* grid = new QGridLayout(this);
  auto* icon = new QLabel;
  icon->setPixmap(QIcon(QStringLiteral(":/icons/oreval.svg")).pixmap(32, 32));
  grid->addWidget(icon, 0, 0);
  const char* heads[] = {"alpha1", "alpha2", "alpha"};
  for (int c = 0; c < 3; ++c) grid->addWidget(new QLabel(QString::fromLatin1(heads[c])), 0, c + 1, Qt::AlignCenter);
  int row = 1;
  for (const TWavelengthFormRow& r : kWavelengthForm) {
    grid->addWidget(new QLabel(QString::fromLatin1(r.Label)), row, 0);
    // Ids come from the table because they needn't be consecutive: Cobalt has 457, 1165, 458.
    const std::pair<TKLine, int> buttons[] = {
        {TKLine::Alpha1, r.Alpha1Id}, {TKLine::Alpha2, r.Alpha2Id}, {TKLine::Alpha, r.AlphaId}};
    int column = 1;
    for (const auto& [line, id] : buttons) {
      const TWavelengthChoice choice{r.Anode, line};
      auto* button = new QPushButton(QString::fromLatin1(WavelengthText(choice)));
      button->setObjectName(ControlName(id));
      // Otherwise Enter could press a button and choose a wavelength unintentionally.
      button->setAutoDefault(false);
      // Copies choice, since the loop's local is gone by the time of a click.
      connect(button, &QPushButton::clicked, this, [this, choice] {
        ChooseWavelength(Ws_, choice);
        accept();
      });
      grid->addWidget(button, row, column++);
    }
    ++row;
  }
  // After five anodes row is 6, below the last buttons.
  grid->addWidget(new QLabel(QString::fromLatin1(kWavelengthHint)), row, 0, 1, 4, Qt::AlignCenter);
}

// Null if no button carries that id's name.
QPushButton* TWavelengthDialog::Button(int id) const { return findChild<QPushButton*>(ControlName(id)); }

}  // namespace oreval
