// The peak editor ("PARAMETER"): the rules of its ten rows, buttons and read-back, and command 304.
//
// The editor holds the dialog's control state by control id (field texts, refine check marks, row button
// looks) and works on the workspace's peak table directly, as the dialog does. A window class only moves
// values between its widgets and this state: before a command it stores every field's text with SetText,
// then calls Command(id) and, when asked, shows every control again from Text, Checked and RowPressed.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

namespace peakdlg {
inline constexpr int kOk = 1;
inline constexpr int kRows = 10;
// Row r (1..10) has the edit and text controls kFirstField + 9(r − 1) + column, column 0..8 in the order
// Position, Intensity, Area, FWHM, WHMLeft, WHMRight, Expo_left, Expo_r, Int.breadth.
inline constexpr int kFirstField = 671;
inline constexpr int kFieldsPerRow = 9;
// Row r's refine buttons kFirstRefine + 6(r − 1) + column, column 0..5: position, height, left width,
// right width, left exponent, right exponent.
inline constexpr int kFirstRefine = 601;
inline constexpr int kLastRefine = 660;
inline constexpr int kFirstRowButton = 661;   // "x" of row 1 .. 670 of row 10
inline constexpr int kFirstBackground = 761;  // 761..764: x³, x², x, 1
inline constexpr int kFirstBackgroundRefine = 771;
inline constexpr int kFirstColumnButton = 780;  // 780 + 2c "+", 781 + 2c "-" for refine column c
inline constexpr int kUnlockAll = 810;
inline constexpr int kLockAll = 811;
inline constexpr int kFirstDelete = 900;  // "1" .. 909 "10"
inline constexpr int kFieldLength = 19;   // characters read back per field

inline constexpr const char* kCaption = "Peak Parameters";
inline constexpr const char* kOkText = " Okay ";
inline constexpr const char* kFaultText =
    "One of the parameters is probably zero or negative or too large. Use \u00b4edit peaks\u00b4 to correct!";
inline constexpr const char* kFaultCaption = "Recommendation";
inline constexpr const char* kRefusedCaption = "Error";

constexpr int FieldId(int row, int column) { return kFirstField + kFieldsPerRow * (row - 1) + column; }
constexpr int RefineId(int row, int column) { return kFirstRefine + 6 * (row - 1) + column; }
}  // namespace peakdlg

// Printf format of each of the nine field columns; a value of exactly 0 shows as an empty field.
std::string PeakFieldText(int column, float value);
std::string BackgroundFieldText(float value);

// What the window does after a command.
enum class TPeakCommandResult {
  None,     // nothing more than the one control changed (Checked / RowPressed show it); also a refused OK
  Refresh,  // the whole dialog was set up again: show every control anew
  Close,    // OK: close the dialog with result 1
  Fault     // an arithmetic fault: close the dialog; the command shows the message
};

class TPeakEditor {
 public:
  // platform shows the refusal of values the fit cannot start from (none: refused silently).
  explicit TPeakEditor(Workspace& ws, Platform* platform = nullptr) : Ws_(ws), Platform_(platform) {}

  // The dialog's set-up: clears the unused entries, stores the control ids in the entries, writes the
  // fields, checks the refine buttons, presses the row buttons in use.
  void SetUp();

  const std::string& Text(int id) const;
  void SetText(int id, const std::string& text);
  bool Checked(int id) const;  // refine buttons 601..660, 771..774
  void SetChecked(int id, bool checked);
  bool RowPressed(int row) const;  // row 1..10
  const std::string& OkText() const { return OkText_; }

  // A button of the dialog, by control id.
  TPeakCommandResult Command(int id);
  // Copies the fields and buttons into the peak table.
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
  double Number(int id) const;
  // The refusal text for the fields of the rows in use, or "".
  std::string CheckFields() const;

  Workspace& Ws_;
  Platform* Platform_ = nullptr;
  std::string Refusal_;
  std::map<int, std::string> Texts_;
  std::map<int, bool> Checks_;
  bool Pressed_[peakdlg::kRows] = {};
  std::string OkText_;
  bool Faulted_ = false;
  bool Accepted_ = false;
};

// Runs the dialog modally over the set-up editor until it closes; the window drives the editor.
using TPeakDialogRunner = std::function<void(TPeakEditor&)>;

// Command 304 "Edit Peaks...": runs the dialog; an arithmetic fault while its values are converted
// closes it with the recommendation. The main plot is repainted afterwards, its peak markers may have moved.
void CMEditPeaks(Workspace& ws, Platform& platform, const TPeakDialogRunner& run);

}  // namespace oreval
