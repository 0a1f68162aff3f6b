// The File Options dialog ("FILEOPTIONS"): one radio button per scan format code.
#pragma once

#include <QDialog>

#include "core/workspace.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace oreval {

class TFileOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  TFileOptionsDialog(Workspace& ws, QWidget* parent = nullptr);

  QRadioButton* Button(int id) const;
  QPushButton* OkButton() const { return Ok_; }
  QPushButton* CancelButton() const { return Cancel_; }

 public slots:
  // OK (id 1): FileFormat from the checked button, result 1.
  void accept() override;

 private:
  Workspace& Ws_;
  QButtonGroup* Group_;
  QPushButton* Ok_;
  QPushButton* Cancel_;
};

}  // namespace oreval
