// The Wavelength dialog lays out core's table; the click rule is core's too.
#include "ui/wavelength_dialog.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "core/main_commands.h"

namespace oreval {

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
  for (const TWavelengthRow& r : WavelengthRows()) {
    grid->addWidget(new QLabel(QString::fromLatin1(r.Label)), row, 0);
    int column = 1;
    for (const TWavelengthButton& b : {r.Alpha1, r.Alpha2, r.Alpha}) {
      auto* button = new QPushButton(QString::fromLatin1(b.Caption));
      button->setObjectName(QString::number(b.Id));
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, this, [this, button] {
        ChooseWavelength(Ws_, button->text().toStdString());
        accept();
      });
      grid->addWidget(button, row, column++);
    }
    ++row;
  }
  grid->addWidget(new QLabel(QString::fromLatin1(kWavelengthHint)), row, 0, 1, 4, Qt::AlignCenter);
}

QPushButton* TWavelengthDialog::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

}  // namespace oreval
