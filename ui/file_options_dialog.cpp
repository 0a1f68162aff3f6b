// File Options: the widgets and their ids; what the choice does is core's rule.
#include "ui/file_options_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/main_commands.h"
#include "scanio/format_table.h"
#include "ui/qt_text.h"

namespace oreval {

TFileOptionsDialog::TFileOptionsDialog(Workspace& ws, QWidget* parent)
    : QDialog(parent), Ws_(ws), Group_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("FILEOPTIONS"));
  setWindowTitle(QString::fromLatin1(kFileOptionsCaption));
  auto* box = new QGroupBox(QStringLiteral("Fileformats:"));
  // One button per format of the format table, in its place on the form, in two columns so that the form fits
  // a small screen whatever the number of formats.
  auto* columns = new QHBoxLayout(box);
  const std::vector<const TFormatDescriptor*> formats = FormatsInFormOrder();
  const std::size_t perColumn = (formats.size() + 1) / 2;
  QVBoxLayout* column = nullptr;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (i % perColumn == 0) {
      column = new QVBoxLayout;
      columns->addLayout(column);
    }
    const TFormatDescriptor* format = formats[i];
    auto* radio = new QRadioButton(QString::fromLatin1(format->OptionLabel));
    radio->setObjectName(ControlName(format->Code + kFileOptionsIdBase));
    Group_->addButton(radio, format->Code);
    column->addWidget(radio);
    if (format->Code == kAsciiFormat) {
      auto* note = new QLabel(QStringLiteral("separated by blank(s)"));
      note->setContentsMargins(24, 0, 0, 0);
      column->addWidget(note);
    }
  }
  if (column) column->addStretch();
  if (QAbstractButton* current = Group_->button(ws.Scan.FileFormat)) current->setChecked(true);

  auto* buttons = new QDialogButtonBox;
  Ok_ = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  Cancel_ = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  Cancel_->setEnabled(false);  // the form offers no way out but OK; Escape still cancels
  Ok_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addWidget(buttons);
}

QRadioButton* TFileOptionsDialog::Button(int id) const {
  // Id 196 becomes group id 7, the TRU button; an id outside the table gives null.
  return qobject_cast<QRadioButton*>(Group_->button(id - kFileOptionsIdBase));
}

void TFileOptionsDialog::accept() {
  const int chosen = Group_->checkedId();
  // checkedId() is -1 when no button is checked. The table's codes start at 1, so the test turns
  // that case into nullopt.
  AcceptFileOptionsDialog(Ws_, chosen > 0 ? std::optional<int>(chosen) : std::nullopt);
  done(1);
}

}  // namespace oreval
