// The rules of the line-analysis dialogs ("CLUSTER", "MULTIPLE") over their fields, the Size/Strain commands, and the
// loading rules of the standard-file editor; the Qt dialogs only move values between their controls and the fields.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kNoPeaksForAnalysisText = "No peaks selected!\nUse <F9>, make a fit, and try again!";
inline constexpr const char* kErrorCaption = "Error";

// The files of a directory whose names end in extension (case ignored, as the desktop it came from matched them),
// names only, sorted.
std::vector<std::string> FilesWithExtension(const std::string& directory, const std::string& extension);

// The derivative fields of both dialogs as typed.
struct TLineDerivativeFields {
  std::string Order;
  std::string Points;  // "Points +/-"
};
// The numeric value of a derivative field: only its first character counts, a digit or else 0.
int FirstDigitValue(const std::string& text);

// ---- Dialog CLUSTER ----

// One choice of the groups "Datapoints" and "Interval" (Å), in the order of the form.
struct TLineChoice {
  float Value;
  bool Enabled;
};
// 2048 points would overrun the analysis arrays (the deconvolution writes 2N values), so it stays disabled.
inline constexpr TLineChoice kDataPointChoices[] = {{2048, false}, {1024, true}, {512, true}, {256, true}};
inline constexpr TLineChoice kIntervalChoices[] = {{20, true}, {10, true}, {5, true}, {2.5f, true}};

struct TSingleLineFields {
  int PeakCount = 0;                                 // the current fit's peaks: buttons beyond are disabled
  std::array<bool, kMaxPeaks> PeakMarked{};          // the peak buttons: the peaks that make up the line
  std::array<std::string, kMaxPeaks> PeakPositions;  // under each button, "%3.3f"; empty beyond PeakCount
  std::string ReflectionOrder;                       // "This is the _. order reflection"
  std::vector<std::string> StructureFiles;           // the "*.str" files of StartDir
  std::optional<float> DataPoints;                   // the chosen choice; none keeps the setting at OK
  std::optional<float> Interval;                     // Å; likewise
  TLineDerivativeFields Derivative;
  std::string Folder;  // where the analysis writes its files, shown in the dialog
};

// On opening: the workspace's flags, positions and line settings; a setting that is no enabled choice shows none.
// Only the current fit's peaks show a position and a mark (entries beyond PeakCount hold an earlier scan's
// peaks); the order is the one last set for this scan, 1 for another scan.
TSingleLineFields SingleLineDialogFields(const Workspace& ws);
// A peak button (index 0 for peak 1 of the current fit): the mark and the workspace's flag change at once and stay
// when the dialog is cancelled.
void ToggleSingleLinePeak(Workspace& ws, TSingleLineFields& fields, int index);
// OK: the derivative fields by their first character, the chosen values where they are enabled choices, the order.
void AcceptSingleLineDialog(Workspace& ws, const TSingleLineFields& fields);

// ---- Dialog MULTIPLE ----

inline constexpr const char* kTwoOrdersText = "At least two peaks necessary for Warren-Averbach";
inline constexpr const char* kTwoOrdersCaption = "Sorry";
inline constexpr const char* kFirstOrderAngleCaption = "Position of the first order";
// Asked when the chosen step file records M only: the strain needs the first order's lattice spacing.
inline constexpr const char* kFirstOrderAnglePrompt =
    "The step file %s does not record the position of the reflection.\n"
    "Position of the first order (\u00b02\u03b8):";
inline constexpr const char* kStepWavelengthCaption = "Wavelength of the scans";
// Asked when the chosen step file does not record the wavelength its angle was measured with: no wavelength is
// assumed, the loaded scan's is only proposed.
inline constexpr const char* kStepWavelengthPrompt =
    "The step file %s does not record the wavelength.\n"
    "Wavelength of the analysed scans (\u00c5):";
// The dialogs' line naming the folder of the analysis files.
inline constexpr const char* kAnalysisFolderLabel = "Analysis files in: ";

struct TMultipleLineFields {
  std::array<bool, kMaxOrders> OrderUsed{};                  // the checks "1. order" … "6. order"
  std::array<std::vector<std::string>, kMaxOrders> Entries;  // each order's list: the "*.f<k>" files of StartDir
  std::array<std::string, kMaxOrders> OrderFiles;            // each order's box text
  TLineDerivativeFields Derivative;
  std::string Folder;  // where the listed files are read from and the analysis writes, shown in the dialog
};

// On opening: the lists from StartDir, the first order's box showing Stem.f1, order k's box Stem.f<k> where it
// exists, the checks from OrderUsed.
TMultipleLineFields MultipleLineDialogFields(const Workspace& ws);
// An order's check (index 0 for the first order): the mark and OrderUsed change at once.
void ToggleMultipleLineOrder(Workspace& ws, TMultipleLineFields& fields, int index);
// An entry picked from an order's list; picked for the first order, the other boxes move to name.f2 … name.f6 where
// those exist.
void SelectOrderFile(TMultipleLineFields& fields, int index, const std::string& entry);
// "Okay": takes the fields; false (after the "Sorry" message) keeps the dialog open, with the orders that have no
// file switched off in the fields. A step file without the reflection's angle or wavelength makes it ask for them
// (Cancel: the strain is not available).
bool AcceptMultipleLineDialog(Workspace& ws, Platform& platform, TMultipleLineFields& fields);

// ---- Commands ----

// A dialog runner shows the dialog modally on the fields shown on opening; its peak buttons and order checks call the
// toggles at once, its OK button the Accept rule (which for MULTIPLE may keep it open). True when it closed with OK.
using TSingleLineDialogRunner = std::function<bool(TSingleLineFields&)>;
using TMultipleLineDialogRunner = std::function<bool(TMultipleLineFields&)>;

// Command 803: the data and peak checks, the dialog, then the single-line window maximized. True when the dialog
// ended with OK: the user asked for the analysis, whose files the caller then writes.
bool CMSingleLine(Workspace& ws, Platform& platform, const TSingleLineDialogRunner& runDialog);
// Command 804: the dialog, then the multiple-line window maximized; true when it ended with "Okay".
bool CMMultipleLine(Workspace& ws, Platform& platform, const TMultipleLineDialogRunner& runDialog);

// Command 802: opens the editor on the standard file of the program directory.
using TEditorOpener = std::function<void(const std::string& path)>;
void CMEditStandard(const Workspace& ws, const TEditorOpener& openEditor);

// "Add fitted peaks to standard file": the fitted peaks merged into the standard file, asking before an entry
// within 0.01° is replaced; the file is rewritten atomically and a message says what changed.
inline constexpr const char* kAddPeaksCaption = "Add fitted peaks to standard file";
void CMAddPeaksToStandard(Workspace& ws, Platform& platform);

// ---- The standard-file editor's text ----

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
