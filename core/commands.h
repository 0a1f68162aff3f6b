// Command ids, the main menu, the shortcut table and the id -> handler map of the main window.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace oreval {

namespace cmd {
inline constexpr int kLoadNew = 2;
inline constexpr int kFileOptions = 3;
inline constexpr int kLoadRetain = 4;
inline constexpr int kAbout = 6;
inline constexpr int kPrint = 101;
inline constexpr int kPrinterSetup = 102;
inline constexpr int kExit = 103;
inline constexpr int kMetafileScan = 104;
inline constexpr int kCopyScan = 105;
inline constexpr int kSaveResults = 110;
inline constexpr int kSaveSiemensRaw = 111;
inline constexpr int kSaveAscii = 112;
inline constexpr int kSavePhilipsRd = 113;
inline constexpr int kLoadFit = 114;
inline constexpr int kChangeFileName = 120;
inline constexpr int kSaveXda = 121;
inline constexpr int kRangeByInput = 201;
inline constexpr int kStartFit = 202;
inline constexpr int kSelectPeaks = 203;
inline constexpr int kRangeByMouse = 204;
inline constexpr int kAbandonFit = 205;
inline constexpr int kFitSeries = 206;
inline constexpr int kSeparateAlpha2 = 303;
inline constexpr int kEditPeaks = 304;
inline constexpr int kWavelength = 320;
inline constexpr int kSameShape = 333;
inline constexpr int kSubtractPeak = 335;
inline constexpr int kPearson7 = 401;
inline constexpr int kCauchy = 402;
inline constexpr int kGauss = 403;
inline constexpr int kAsymmetric = 404;
inline constexpr int kSpacing1 = 601;
inline constexpr int kSpacing2 = 602;
inline constexpr int kSpacing5 = 603;
inline constexpr int kSpacing10 = 604;
inline constexpr int kSpacing20 = 605;
inline constexpr int kWeightPoisson = 606;
inline constexpr int kWeightCounts = 607;
inline constexpr int kWeightUnit = 608;
inline constexpr int kFitUntilConverged = 609;
inline constexpr int kAdjustDisplay = 611;
inline constexpr int kFindBackground = 612;
inline constexpr int kFixedSlit = 613;
inline constexpr int kVariableSlit = 614;
inline constexpr int kRachinger = 615;
inline constexpr int kSimulation = 616;
inline constexpr int kLorentzPolarization = 617;
inline constexpr int kQFactors = 618;
inline constexpr int kDerivatives = 619;
inline constexpr int kShowFitGraphics = 620;
inline constexpr int kShowResults = 621;
inline constexpr int kDivideIntensities = 630;
inline constexpr int kUndoCorrection = 631;
inline constexpr int kHelpIndex = 640;
inline constexpr int kHelpKeyword = 641;
inline constexpr int kHelpContext = 642;
inline constexpr int kEditStandard = 802;
inline constexpr int kSingleLine = 803;
inline constexpr int kMultipleLine = 804;
inline constexpr int kAddPeaksToStandard = 805;
inline constexpr int kInstrumentFunction = 806;
inline constexpr int kSizeStrainReport = 807;
inline constexpr int kFitPageMetafile = 1002;
inline constexpr int kFitPageCopy = 1003;
}  // namespace cmd

enum class TMenuKind { Popup, EndPopup, Item, Separator };
enum TMenuFlags : unsigned { kMenuNone = 0, kMenuChecked = 1, kMenuGrayed = 2 };

// One line of the menu resource, in resource order; popups nest until their EndPopup.
struct TMenuEntry {
  TMenuKind Kind;
  int Id;
  const char* Text;
  unsigned Flags;
};

std::span<const TMenuEntry> MainMenu();

// Function keys are given by number (F1..F12); letters as typed characters, case-sensitive.
struct TShortcut {
  int FunctionKey;  // 0 for a letter
  char Letter;
  int Command;
};

std::span<const TShortcut> Shortcuts();
// The command of a key, or 0 when the key is not in the table.
int CommandForFunctionKey(int functionKey);
int CommandForLetter(char letter);

// One row of the command table: what the command does and, where a menu item's gray state or check mark
// follows the workspace, the rule that gives it (an empty rule leaves the item as the commands set it).
struct TCommand {
  std::function<void()> Run;
  std::function<bool()> Enabled = {};
  std::function<bool()> Checked = {};
};

// The rows of a command table in the order they were written, one per id.
using TCommandTable = std::vector<std::pair<int, TCommand>>;

enum class TDispatchResult { Ran, NoHandler, Blocked };

// The main window's dispatch: one command per id; unknown ids do nothing, and while the input rule says the
// window is blocked (a fit runs) nothing runs.
class TCommandMap {
 public:
  TCommandMap() = default;
  // Throws std::logic_error when the table holds an id twice.
  explicit TCommandMap(const TCommandTable& table);
  // Throws std::logic_error for an id that already has its command.
  void Add(int id, TCommand command);
  // Substitutes the handler of an existing id, keeping its rules (tests stand in for dialogs this way).
  void Replace(int id, std::function<void()> run);
  bool Has(int id) const { return Commands_.count(id) != 0; }
  const TCommand* Find(int id) const;
  const std::map<int, TCommand>& All() const { return Commands_; }

  void SetInputBlocked(std::function<bool()> blocked) { InputBlocked_ = std::move(blocked); }
  bool InputBlocked() const { return InputBlocked_ && InputBlocked_(); }
  TDispatchResult Dispatch(int id) const;

 private:
  std::map<int, TCommand> Commands_;
  std::function<bool()> InputBlocked_;
};

}  // namespace oreval
