// The fitting range dialog ("VONBIS"): two edit fields, read back by the range rules.
#pragma once

#include <QDialog>
#include <optional>

#include "display/mouse.h"

class QLineEdit;
class QPushButton;

namespace oreval {

inline constexpr int kRangeFromId = 101;
inline constexpr int kRangeToId = 102;
inline constexpr int kRangeOkId = 1;

class TRangeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TRangeDialog(const TRangeFields& shown, QWidget* parent = nullptr);

  QLineEdit* Field(int id) const;  // 101 "From", 102 "To"
  QPushButton* OkButton() const { return Ok_; }
  TRangeFields Fields() const;

 private:
  QLineEdit* From_;
  QLineEdit* To_;
  QPushButton* Ok_;
};

// Runs the dialog modally: the fields at OK, nothing when it was closed otherwise.
std::optional<TRangeFields> RunRangeDialog(QWidget* parent, const TRangeFields& shown);

}  // namespace oreval
