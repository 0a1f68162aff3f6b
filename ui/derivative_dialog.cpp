// The Derivative Options dialog.
#include "ui/derivative_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace oreval {
namespace {

// Shows the derivative options for editing and passes them, as typed, to an accept callback when
// Okay is clicked. The callback decides what happens next: a non-empty text is a refusal, shown as
// a message while the dialog stays open for correction, and an empty text closes it. No entry is
// parsed or checked here beyond the length limit on the text fields.
constexpr int kFieldLength = 19;

QLineEdit* MakeField(const std::string& text, int id) {
  auto* edit = new QLineEdit(FromUtf8(text));
  edit->setMaxLength(kFieldLength);
  edit->setObjectName(ControlName(id));
  return edit;
}

}  // namespace

TDerivativeDialog::TDerivativeDialog(const TDerivativeFields& shown, TDerivativeAccept accept, Platform& platform,
                                     QWidget* parent)
    : QDialog(parent), Accept_(std::move(accept)), Platform_(platform) {
  setWindowTitle(QString::fromUtf8(kDerivativeCaption));
  Show_ = new QCheckBox(tr("Show derivative"));
  Show_->setObjectName(ControlName(kDerivShowId));
  Show_->setChecked(shown.Show);
  Points_ = MakeField(shown.Points, kDerivPointsId);
  Degree_ = MakeField(shown.Degree, kDerivDegreeId);
  Order_ = MakeField(shown.Order, kDerivOrderId);
  Scale_ = MakeField(shown.Scale, kDerivScaleId);
  Okay_ = new QPushButton(tr("Okay"));
  Okay_->setObjectName(ControlName(kDerivOkayId));
  // Makes Enter in a text field act as a click on Okay.
  Okay_->setDefault(true);

  auto* form = new QFormLayout;
  form->addRow(tr("Number of points +/-"), Points_);
  form->addRow(tr("Degree of polynomial"), Degree_);
  form->addRow(tr("Order of derivative"), Order_);
  form->addRow(tr("Scaling factor"), Scale_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Show_);
  layout->addLayout(form);
  layout->addWidget(Okay_, 0, Qt::AlignHCenter);
  connect(Okay_, &QPushButton::clicked, this, &TDerivativeDialog::Okay);
}

// Returns null for any other id, including that of the check box, which is not a text field.
QLineEdit* TDerivativeDialog::Field(int id) const {
  switch (id) {
    case kDerivPointsId:
      return Points_;
    case kDerivDegreeId:
      return Degree_;
    case kDerivOrderId:
      return Order_;
    case kDerivScaleId:
      return Scale_;
    default:
      return nullptr;
  }
}

TDerivativeFields TDerivativeDialog::Fields() const {
  // The values are matched by position, so this order must follow the member order of
  // TDerivativeFields.
  return {Show_->isChecked(), Points_->text().toStdString(), Degree_->text().toStdString(),
          Order_->text().toStdString(), Scale_->text().toStdString()};
}

void TDerivativeDialog::Okay() {
  // Without a callback the refusal is empty, so the entries count as accepted and the dialog
  // closes.
  const std::string refusal = Accept_ ? Accept_(Fields()) : std::string();
  if (!refusal.empty()) {
    Platform_.Message(refusal, kDerivativeCaption, TMsgIcon::Exclamation);
    return;
  }
  accept();
}

void RunDerivativeDialog(QWidget* parent, Platform& platform, const TDerivativeFields& shown,
                         const TDerivativeAccept& accept) {
  TDerivativeDialog dialog(shown, accept, platform, parent);
  // The exit code is not needed: accepted entries have already reached the callback by the time
  // exec() returns.
  dialog.exec();
}

}  // namespace oreval
