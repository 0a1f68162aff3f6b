// The peak editor's window ("PARAMETER"): its control ids and widgets over the plain TPeakEditor's model.
#pragma once

#include <QDialog>
#include <QHash>
#include <array>

#include "fit/peak_editor.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace oreval {

// The dialog's control ids, by which its widgets are named ("control_<id>") and found.
namespace peakdlg {
inline constexpr int kOk = 1;
// Row r (1..10), column c: the edit or text kFirstField + 9(r − 1) + c.
inline constexpr int kFirstField = 671;
// Row r's refine buttons kFirstRefine + 6(r − 1) + refine column.
inline constexpr int kFirstRefine = 601;
inline constexpr int kFirstRowButton = 661;   // "x" of row 1 .. 670 of row 10
inline constexpr int kFirstBackground = 761;  // 761..764: x³, x², x, 1
inline constexpr int kFirstBackgroundRefine = 771;
inline constexpr int kFirstColumnButton = 780;  // 780 + 2c "+", 781 + 2c "-" for refine column c
inline constexpr int kUnlockAll = 810;
inline constexpr int kLockAll = 811;
inline constexpr int kFirstDelete = 900;  // "1" .. 909 "10"

inline constexpr const char* kCaption = "Peak Parameters";

constexpr int FieldId(int row, TPeakColumn c) { return kFirstField + kPeakColumns * (row - 1) + static_cast<int>(c); }
constexpr int RefineId(int row, TRefineColumn c) {
  return kFirstRefine + kRefineColumns * (row - 1) + static_cast<int>(c);
}
constexpr int ColumnButtonId(TRefineColumn c, bool on) {
  return kFirstColumnButton + 2 * static_cast<int>(c) + (on ? 0 : 1);
}
}  // namespace peakdlg

class TPeakDialog : public QDialog {
  Q_OBJECT

 public:
  TPeakDialog(TPeakEditor& editor, QWidget* parent = nullptr);

  // The widget of a control id (edit fields, texts, buttons), or null.
  QWidget* Control(int id) const { return Controls_.value(id, nullptr); }
  // A button pressed, as a click on it does: the fields go to the editor's model, the command runs, the
  // widgets show the model again.
  void Press(const TPeakCommand& command);

 private:
  void ShowState(bool texts);

  TPeakEditor& Editor_;
  QHash<int, QWidget*> Controls_;
  // Row r's widgets at [r − 1]; an edit for each editable column, a text for the others.
  std::array<std::array<QLineEdit*, kPeakColumns>, kPeakRows> Edits_{};
  std::array<std::array<QLabel*, kPeakColumns>, kPeakRows> Labels_{};
  std::array<std::array<QAbstractButton*, kRefineColumns>, kPeakRows> Refines_{};
  std::array<QAbstractButton*, kPeakRows> RowButtons_{};
  std::array<QLabel*, kPeakRows> RowNumbers_{};  // their tooltips carry the row's read-only results
  std::array<QLineEdit*, kBackgroundTerms> BackgroundEdits_{};
  std::array<QAbstractButton*, kBackgroundTerms> BackgroundRefines_{};
};

// Runs the dialog modally over the editor (the runner of CMEditPeaks).
void RunPeakDialog(TPeakEditor& editor, QWidget* parent);

}  // namespace oreval
