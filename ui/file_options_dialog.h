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

// The radio buttons in their order on the form (the TRU button sits third).
struct TFileOptionsButton {
  int Format;
  const char* Label;
};
inline constexpr TFileOptionsButton kFileOptionsButtons[] = {
    {1, "*.DFA      Oreval scan text, one intensity per line"},
    {2, "*.RAW     SIEMENS Diffrac Files Vers.2, (1 Range) "},
    {7, "*.TRU      NEWMOD"},
    {3, "*.*            ASCII ; angles and intensities (2 columns)  "},
    {4, "*.PD3;      ICDD Format"},
    {5, "*.ZDS;      ZDS X-ray software"},
    {6, "*.CRI;       CRI diffractometer software"},
    {8, "*.UDF      PHILIPS, ASCII files"},
    {9, "*.RD        PHILIPS, raw data"},
    {10, "*.RAW     STOE raw files"},
    {11, "*.MDI      JADE - RIGAKU (?\?\?\?)"},
    {12, "*.DIF       MacDiff"},
    {13, "*.ASC      converted RAW file"},
    {14, "*XDA       Rietveld files"},
    {15, "*.XRDML  PANalytical XRDML"},
    {16, "*.BRML    Bruker BRML"},
    {17, "*.RASX    Rigaku RASX"},
    {18, "*.RAS      Rigaku RAS"},
};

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
