// The rules of the line-analysis dialogs ("CLUSTER", "MULTIPLE") by control id, the Size/Strain commands, and the
// loading rules of the standard-file editor; the Qt dialogs only move values between their controls and these.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr int kSingleLineHelpContext = 10;
inline constexpr int kMultipleLineHelpContext = 11;
inline constexpr int kLineHelpId = 1052;
inline constexpr int kLineDerivOrderId = 1050;
inline constexpr int kLineDerivPointsId = 1051;

inline constexpr const char* kNoPeaksForAnalysisText = "No peaks selected!\nUse <F9>, make a fit, and try again!";
inline constexpr const char* kErrorCaption = "Error";

// The files of a directory whose names end in extension (case ignored, as the desktop it came from matched them),
// names only, sorted.
std::vector<std::string> FilesWithExtension(const std::string& directory, const std::string& extension);

// ---- Dialog CLUSTER ----

inline constexpr const char* kSingleLineDialogResource = "CLUSTER";
inline constexpr const char* kSingleLineDialogCaption = "Single line analysis";
inline constexpr const char* kClusterPrompt = "The line for analysis is a cluster of peaks No.";
inline constexpr int kClusterFirstPeakId = 1001;      // buttons 1001 … 1010 for peaks 1 … 10
inline constexpr int kClusterFirstPositionId = 1011;  // position texts 1011 … 1020
inline constexpr int kClusterOrderId = 1060;
inline constexpr int kClusterStructureId = 1040;
inline constexpr int kClusterClayId = 1041;
inline constexpr const char* kClusterClayLabel = "structure corr. for clay minerals";

struct TRadioChoice {
  int Id;
  const char* Label;
  float Value;
  bool Enabled;
};
// 2048 points would overrun the analysis arrays (the deconvolution writes 2N values), so it stays disabled.
inline constexpr TRadioChoice kDataPointChoices[] = {
    {1033, "2048", 2048, false}, {1030, "1024", 1024, true}, {1031, "512", 512, true}, {1032, "256", 256, true}};
inline constexpr TRadioChoice kIntervalChoices[] = {{1038, "20 \u00c5", 20, true},
                                                    {1035, "10 \u00c5", 10, true},
                                                    {1036, "5 \u00c5", 5, true},
                                                    {1037, "2.5 \u00c5", 2.5f, true}};

// The numeric value of a derivative field: only its first character counts, a digit or else 0.
int16_t FirstDigitValue(const std::string& text);

class TSingleLineDialogState {
 public:
  // Opens on the workspace's values; the peak buttons change its PeakFlags at once.
  explicit TSingleLineDialogState(Workspace& ws);

  bool PeakMarked(int id) const;           // 1001 … 1010
  void TogglePeak(int id);                 // the mark and the flag, kept even if the dialog is cancelled
  std::string PositionText(int id) const;  // 1011 … 1020, "%3.3f"

  const std::vector<std::string>& StructureFiles() const { return StructureFiles_; }  // "*.str" of StartDir

  // Radio buttons of both groups by id; a disabled or unknown id changes nothing.
  bool Checked(int id) const;
  void Choose(int id);

  // Fields 1060, 1050, 1051.
  const std::string& Text(int id) const;
  void SetText(int id, const std::string& text);

  // OK: derivative fields by their first character, the checked radio buttons (unchanged when none), the order.
  void Okay();

 private:
  Workspace& Ws_;
  std::vector<std::string> StructureFiles_;
  int DataPointsId_ = 0;
  int IntervalId_ = 0;
  std::map<int, std::string> Texts_;
};

// ---- Dialog MULTIPLE ----

inline constexpr const char* kMultipleLineDialogResource = "MULTIPLE";
inline constexpr const char* kMultipleLineDialogCaption = "Multiple line analysis";
inline constexpr int kFirstOrderCheckId = 101;  // 101 … 106: "1. order" … "6. order"
inline constexpr int kFirstOrderBoxId = 120;    // combo boxes 120 … 125
inline constexpr int kMultipleOkayId = 150;
inline constexpr int kMultipleCancelId = 151;
inline constexpr const char* kTwoOrdersText = "At least two peaks necessary for Warren-Averbach";
inline constexpr const char* kTwoOrdersCaption = "Sorry";
inline constexpr const char* kFirstOrderAngleCaption = "Position of the first order";
// Asked when the chosen step file records M only: the strain needs the first order's lattice spacing.
inline constexpr const char* kFirstOrderAnglePrompt =
    "The step file %s does not record the position of the reflection.\n"
    "Position of the first order (\u00b02\u03b8):";

// The name part of a path: without directory and extension.
std::string NamePart(const std::string& path);

class TMultipleLineDialogState {
 public:
  // Set-up: the boxes filled from StartDir, box 1 showing Stem.f1, box k selecting Stem.f<k> where it exists.
  TMultipleLineDialogState(Workspace& ws, Platform& platform);

  bool OrderChecked(int id) const;  // 101 … 106
  void ToggleOrder(int id);         // the mark and OrderUsed at once

  const std::vector<std::string>& Entries(int boxId) const;  // 120 … 125
  const std::string& BoxText(int boxId) const;
  void SetBoxText(int boxId, const std::string& text);  // typed by the user
  // An entry picked from the list; box 1 moves boxes 2 … 6 to name.f2 … name.f6 where those exist.
  void SelectEntry(int boxId, const std::string& entry);

  const std::string& Text(int id) const;  // 1050, 1051
  void SetText(int id, const std::string& text);

  // "Okay": takes the fields; false (after the "Sorry" message) keeps the dialog open.
  bool Okay();

 private:
  int Box(int boxId) const;  // 0 … 5, or -1

  Workspace& Ws_;
  Platform& Platform_;
  std::array<bool, kMaxOrders> Checked_{};
  std::array<std::vector<std::string>, kMaxOrders> Entries_;
  std::array<std::string, kMaxOrders> BoxTexts_;
  std::map<int, std::string> Texts_;
};

// ---- Commands ----

// A dialog runner shows the dialog modally; its OK button calls the state's Okay (which for MULTIPLE may keep it
// open). True when it closed with OK.
using TSingleLineDialogRunner = std::function<bool(TSingleLineDialogState&)>;
using TMultipleLineDialogRunner = std::function<bool(TMultipleLineDialogState&)>;

// Command 803: the data and peak checks, the dialog, then the single-line window maximized.
void CMSingleLine(Workspace& ws, Platform& platform, const TSingleLineDialogRunner& runDialog);
// Command 804: the dialog, then the multiple-line window maximized.
void CMMultipleLine(Workspace& ws, Platform& platform, const TMultipleLineDialogRunner& runDialog);

// Command 802: opens the editor on the standard file of the program directory.
using TEditorOpener = std::function<void(const std::string& path)>;
void CMEditStandard(const Workspace& ws, const TEditorOpener& openEditor);

// "Add fitted peaks to standard file": the fitted peaks merged into the standard file, asking before an entry
// within 0.01° is replaced; the file is rewritten atomically and a message says what changed.
inline constexpr const char* kAddPeaksCaption = "Add fitted peaks to standard file";
void CMAddPeaksToStandard(Workspace& ws, Platform& platform);

// ---- The standard-file editor's text ----

inline constexpr const char* kEditorCaption = "Edit standard file";
inline constexpr const char* kEditorMenu = "After editing click here ...";
inline constexpr const char* kEditorSaveItem = "Save and close";
inline constexpr int kEditorSaveId = 100;
// Files this large never fitted the editor of old; a standard file is a few hundred bytes.
inline constexpr std::size_t kEditorSizeLimit = 32767;

struct TEditorText {
  bool Loaded = false;  // false: the editor starts with an empty, untitled text after Warning
  std::string Bytes;    // the file's bytes when loaded
  std::string Warning;
};
TEditorText LoadEditorText(const std::string& path);
// The question on closing a changed text (Yes saves, No discards, Cancel keeps the window).
std::string EditorSaveQuestion(const std::string& path);
std::string EditorSaveFailedText(const std::string& path);

}  // namespace oreval
