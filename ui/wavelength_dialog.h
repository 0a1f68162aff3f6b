// The Wavelength dialog ("WAVEL"): a click on one of fifteen wavelengths makes it LambdaMean.
#pragma once

#include <QDialog>

#include "core/workspace.h"

class QPushButton;

namespace oreval {

class TWavelengthDialog : public QDialog {
  Q_OBJECT

 public:
  TWavelengthDialog(Workspace& ws, QWidget* parent = nullptr);
  QPushButton* Button(int id) const;

 private:
  Workspace& Ws_;
};

}  // namespace oreval
