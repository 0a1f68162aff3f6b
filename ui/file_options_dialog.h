// The File Options dialog ("FILEOPTIONS"): one radio button per scan format code.
#pragma once

#include <QDialog>

#include "core/workspace.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace oreval {

inline constexpr const char* kFileOptionsCaption = "File Options";
inline constexpr int kFileOptionsIdBase = 189;  // a format's radio button has the id code + 189
inline constexpr int kAsciiFormat = 3;          // its button carries the note "separated by blank(s)"

class TFileOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  TFileOptionsDialog(Workspace& ws, QWidget* parent = nullptr);

  QRadioButton* Button(int id) const;  // 190 … 207
  QPushButton* OkButton() const { return Ok_; }
  QPushButton* CancelButton() const { return Cancel_; }

 public slots:
  // OK (id 1): FileFormat from the chosen button, result 1.
  void accept() override;

 private:
  Workspace& Ws_;
  QButtonGroup* Group_;
  QPushButton* Ok_;
  QPushButton* Cancel_;
};

}  // namespace oreval
