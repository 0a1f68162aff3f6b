// The About box: icon three times, product name, release line, maker block, OK.
#include "ui/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace oreval {

// Stacks the box's parts from top to bottom in one column layout, whose addWidget order is the
// order on screen. The labels, the icon row and the button box are created without a parent;
// adding them to the dialog's layout makes the dialog their owner, so deleting the dialog frees
// them all.
QDialog* CreateAboutBox(QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("DIALOG_2"));
  dialog->setWindowTitle(QString::fromLatin1(kAboutCaption));
  const QIcon icon(QStringLiteral(":/icons/oreval.svg"));
  auto* icons = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel;
    label->setPixmap(icon.pixmap(48, 48));
    icons->addWidget(label, 0, Qt::AlignCenter);
  }
  auto* name = new QLabel(QString::fromLatin1(kProductName));
  QFont big = name->font();
  // A size in pixels keeps the name in proportion to the 48-pixel icons, whatever point size the
  // desktop font has.
  big.setPixelSize(28);
  big.setBold(true);
  name->setFont(big);
  auto* maker =
      new QLabel(QStringLiteral("Line-profile analysis of X-ray powder diffraction scans\n\n"
                                "Made by the Oreval developers\n"
                                "Questions and reports: see README.md of the source distribution"));
  maker->setAlignment(Qt::AlignCenter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  // The button box only emits a signal; without this connection a click on OK would leave the
  // dialog open.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);

  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(icons);
  layout->addWidget(name, 0, Qt::AlignCenter);
  layout->addWidget(new QLabel(QString::fromLatin1(kReleaseLine)), 0, Qt::AlignCenter);
  layout->addSpacing(8);
  layout->addWidget(maker);
  layout->addWidget(buttons);
  return dialog;
}

}  // namespace oreval
