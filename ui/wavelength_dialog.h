// The Wavelength dialog ("WAVEL"): a click on one of fifteen wavelengths makes it LambdaMean.
#pragma once

#include <QDialog>

#include "core/main_commands.h"
#include "core/workspace.h"

class QPushButton;

namespace oreval {

inline constexpr const char* kWavelengthCaption = "Wavelength";
inline constexpr const char* kWavelengthHint = "Click on the appropriate wavelength!";

// One row of the form: the anode, its label and the control ids of its Kα1, Kα2 and Kα buttons.
struct TWavelengthFormRow {
  TAnode Anode;
  const char* Label;
  int Alpha1Id, Alpha2Id, AlphaId;
};
inline constexpr TWavelengthFormRow kWavelengthForm[] = {
    {TAnode::Copper, "Copper", 451, 452, 453},   {TAnode::Molybdenum, "Molyb.", 454, 455, 456},
    {TAnode::Cobalt, "Cobalt", 457, 1165, 458},  {TAnode::Iron, "Iron", 459, 460, 461},
    {TAnode::Chromium, "Chrom.", 462, 463, 464},
};

class TWavelengthDialog : public QDialog {
  Q_OBJECT

 public:
  TWavelengthDialog(Workspace& ws, QWidget* parent = nullptr);
  QPushButton* Button(int id) const;

 private:
  Workspace& Ws_;
};

}  // namespace oreval
