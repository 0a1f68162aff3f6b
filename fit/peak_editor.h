// The peak editor: its typed model of ten rows, the commands on it, read-back, and command 304 "Edit Peaks...".
//
// The editor holds what the dialog shows as a TPeakEditorModel (field texts, refine check marks, row button
// looks) and works on the workspace's peak table directly, as the dialog does. A window only moves values
// between its widgets and the model: before a command it stores every field's text in Model(), then calls
// Command and, when asked, shows every control again from Model().
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr int kPeakRows = 10;
inline constexpr int kPeakFieldLength = 19;  // characters read back per field
inline constexpr int kBackgroundTerms = 4;   // x³, x², x, 1, as in TFitModel::Background

// The nine columns of a row, in the order the dialog shows them.
enum class TPeakColumn { Position, Intensity, Area, Fwhm, WhmLeft, WhmRight, ExpoLeft, ExpoRight, IntBreadth };
inline constexpr int kPeakColumns = 9;
// The six refine check marks of a row.
enum class TRefineColumn { Position, Height, WhmLeft, WhmRight, ExpoLeft, ExpoRight };
inline constexpr int kRefineColumns = 6;

inline constexpr const char* kPeakOkText = " Okay ";
inline constexpr const char* kPeakFaultText =
    "One of the parameters is probably zero or negative or too large. Use \u00b4edit peaks\u00b4 to correct!";
inline constexpr const char* kPeakFaultCaption = "Recommendation";
inline constexpr const char* kPeakRefusedCaption = "Error";

// Printf format of each field column; a value of exactly 0 shows as an empty field.
std::string PeakFieldText(TPeakColumn column, float value);
std::string BackgroundFieldText(float value);

// One row of the dialog: the texts of its nine fields, its refine marks and its "x" button.
struct TPeakRowModel {
  std::array<std::string, kPeakColumns> Fields{};
  std::array<bool, kRefineColumns> Refines{};
  bool Pressed = false;

  std::string& Field(TPeakColumn c) { return Fields[static_cast<std::size_t>(c)]; }
  const std::string& Field(TPeakColumn c) const { return Fields[static_cast<std::size_t>(c)]; }
  bool& Refine(TRefineColumn c) { return Refines[static_cast<std::size_t>(c)]; }
  bool Refine(TRefineColumn c) const { return Refines[static_cast<std::size_t>(c)]; }
};

struct TPeakEditorModel {
  std::array<TPeakRowModel, kPeakRows> Rows{};  // row r (1..10) at Rows[r − 1], showing entry r − 1
  std::array<std::string, kBackgroundTerms> BackgroundFields{};
  std::array<bool, kBackgroundTerms> BackgroundRefines{};
  std::string OkText;

  TPeakRowModel& Row(int r) { return Rows[static_cast<std::size_t>(r - 1)]; }
  const TPeakRowModel& Row(int r) const { return Rows[static_cast<std::size_t>(r - 1)]; }
};

enum class TPeakCommandKind {
  DeletePeak,              // the peak of Row; the peaks after it move up
  ToggleRefine,            // the mark of Row and Column
  ToggleBackgroundRefine,  // the mark of Term
  ToggleRow,               // Row's "x": all six marks of the row follow its toggle
  Ok,
  ColumnAll,  // every row's mark of Column set to On ("+" / "-")
  UnlockAll,  // every row's marks and buttons on
  LockAll,    // and off
};

// A button of the dialog.
struct TPeakCommand {
  TPeakCommandKind Kind = TPeakCommandKind::Ok;
  int Row = 0;  // 1..10
  TRefineColumn Column = TRefineColumn::Position;
  int Term = 0;  // background term 0..3
  bool On = false;

  static TPeakCommand Ok() { return {}; }
  static TPeakCommand DeletePeak(int row) { return {TPeakCommandKind::DeletePeak, row}; }
  static TPeakCommand ToggleRefine(int row, TRefineColumn c) { return {TPeakCommandKind::ToggleRefine, row, c}; }
  static TPeakCommand ToggleBackgroundRefine(int term) {
    return {TPeakCommandKind::ToggleBackgroundRefine, 0, TRefineColumn::Position, term};
  }
  static TPeakCommand ToggleRow(int row) { return {TPeakCommandKind::ToggleRow, row}; }
  static TPeakCommand ColumnAll(TRefineColumn c, bool on) { return {TPeakCommandKind::ColumnAll, 0, c, 0, on}; }
  static TPeakCommand UnlockAll() { return {TPeakCommandKind::UnlockAll}; }
  static TPeakCommand LockAll() { return {TPeakCommandKind::LockAll}; }
};

// What the window does after a command.
enum class TPeakCommandResult {
  None,     // nothing more than check marks or row buttons changed; also a refused OK
  Refresh,  // the whole dialog was set up again: show every control anew
  Close,    // OK: close the dialog with result 1
  Fault     // an arithmetic fault: close the dialog; the command shows the message
};

class TPeakEditor {
 public:
  // platform shows the refusal of values the fit cannot start from (none: refused silently).
  explicit TPeakEditor(Workspace& ws, Platform* platform = nullptr) : Ws_(ws), Platform_(platform) {}

  // The dialog's set-up: clears the unused entries, ties each entry to its row, writes the fields, checks
  // the refine marks, presses the row buttons in use.
  void SetUp();

  TPeakEditorModel& Model() { return Model_; }
  const TPeakEditorModel& Model() const { return Model_; }

  TPeakCommandResult Command(const TPeakCommand& command);
  // Copies the fields and marks into the peak table.
  void ReadPeakDialog();

  // Why the last OK was refused ("" when it was not): a negative half width or an exponent outside the
  // fit's limits in a row in use, named by its column heading and row.
  const std::string& Refusal() const { return Refusal_; }
  bool Faulted() const { return Faulted_; }
  bool Accepted() const { return Accepted_; }

 private:
  // ReadPeakDialog and PeaksToParams as one checked step; false after a fault.
  bool ReadAndConvert();
  void DeletePeak(int p);
  // The number typed in a column of the row entry e reads from; 0 for an entry tied to no row.
  double Number(std::size_t e, TPeakColumn column) const;
  // The refusal text for the fields of the rows in use, or "".
  std::string CheckFields() const;

  Workspace& Ws_;
  Platform* Platform_ = nullptr;
  TPeakEditorModel Model_;
  // The row (1..10) whose fields each entry reads back, 0 for none. Set-up ties entry e to row e + 1; a
  // deletion moves the ties with the entries, so a moved peak keeps the values typed for it.
  std::array<int, kPeakEntries> EntryRows_{};
  std::string Refusal_;
  bool Faulted_ = false;
  bool Accepted_ = false;
};

// Runs the dialog modally over the set-up editor until it closes; the window drives the editor.
using TPeakDialogRunner = std::function<void(TPeakEditor&)>;

// Command 304 "Edit Peaks...": runs the dialog; an arithmetic fault while its values are converted
// closes it with the recommendation. The main plot is repainted afterwards, its peak markers may have moved.
void CMEditPeaks(Workspace& ws, Platform& platform, const TPeakDialogRunner& run);

}  // namespace oreval
