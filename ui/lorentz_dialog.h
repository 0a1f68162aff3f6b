// The Lorentz-polarization parameters dialog ("LORENZ"): four edit fields over TLorentzFields.
#pragma once

#include <QDialog>
#include <iterator>
#include <string>

#include "treatment/lorentz_polarization.h"

class QLineEdit;
class QPushButton;

namespace oreval {

inline constexpr const char* kLorentzDialogResource = "LORENZ";
inline constexpr const char* kLorentzDialogCaption = "Lorentz Polarization Parameters";
inline constexpr const char* kLorentzNote = "(0.01 = perfect orientation to 45 = random)";
inline constexpr int kLorentzOkayId = 1;

// One edit field of the form: its control id, its label and the field of TLorentzFields it shows.
struct TLorentzControl {
  int Id;
  const char* Label;
  std::string TLorentzFields::*Field;
};
inline constexpr TLorentzControl kLorentzControls[] = {
    {101, "Gon. radius", &TLorentzFields::GoniometerRadius},
    {102, "Soller #1:", &TLorentzFields::Soller1},
    {103, "Soller #2:", &TLorentzFields::Soller2},
    {104, "sigma*", &TLorentzFields::Sigma},
};

class TLorentzDialog : public QDialog {
  Q_OBJECT

 public:
  TLorentzDialog(TLorentzFields& fields, QWidget* parent = nullptr);

  // The edit field of a control id (101 to 104), or nullptr.
  QLineEdit* Field(int id) const;
  QPushButton* OkayButton() const { return Okay_; }

 private:
  void Okay();

  TLorentzFields& Fields_;
  QLineEdit* Edits_[std::size(kLorentzControls)] = {};
  QPushButton* Okay_ = nullptr;
};

// The runner of CMLorentzPolarization: the dialog modally over the fields shown on opening; true when closed with
// "Okay" (the fields then hold the confirmed texts).
bool RunLorentzDialog(TLorentzFields& fields, QWidget* parent);

}  // namespace oreval
