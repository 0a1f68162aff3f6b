// The Derivative Options dialog ("DIALOG_4"): moves values between its controls and the dialog's rules.
#pragma once

#include <QDialog>

#include "core/platform.h"
#include "display/derivative_options.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace oreval {

inline constexpr const char* kDerivativeCaption = "Derivative Options";
inline constexpr int kDerivShowId = 101;    // check box "Show derivative"
inline constexpr int kDerivPointsId = 120;  // "Number of points +/-"
inline constexpr int kDerivDegreeId = 121;  // "Degree of polynomial"
inline constexpr int kDerivOrderId = 122;   // "Order of derivative"
inline constexpr int kDerivScaleId = 123;   // "Scaling factor"
inline constexpr int kDerivOkayId = 1;

class TDerivativeDialog : public QDialog {
  Q_OBJECT

 public:
  // Refusals of the rules are shown through the platform; the dialog then stays open.
  TDerivativeDialog(const TDerivativeFields& shown, TDerivativeAccept accept, Platform& platform,
                    QWidget* parent = nullptr);

  // The controls by their ids: 101 the check box, 120 to 123 the edit fields, 1 the Okay button.
  QCheckBox* ShowBox() const { return Show_; }
  QLineEdit* Field(int id) const;
  QPushButton* OkayButton() const { return Okay_; }
  TDerivativeFields Fields() const;

 private:
  void Okay();

  TDerivativeAccept Accept_;
  Platform& Platform_;
  QCheckBox* Show_;
  QLineEdit* Points_;
  QLineEdit* Degree_;
  QLineEdit* Order_;
  QLineEdit* Scale_;
  QPushButton* Okay_;
};

// Runs the dialog modally over the parent.
void RunDerivativeDialog(QWidget* parent, Platform& platform, const TDerivativeFields& shown,
                         const TDerivativeAccept& accept);

}  // namespace oreval
