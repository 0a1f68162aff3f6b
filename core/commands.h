// Command ids, the main menu, the shortcut table and the id -> handler map of the main window.
#pragma once

#include <functional>
#include <map>
#include <span>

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

// The main window's dispatch: one handler per command id; unknown ids do nothing.
class TCommandMap {
 public:
  void Register(int id, std::function<void()> handler) { Handlers_[id] = std::move(handler); }
  bool Has(int id) const { return Handlers_.count(id) != 0; }
  // The handler registered for id (empty when none), so a feature can wrap it.
  std::function<void()> Handler(int id) const {
    const auto it = Handlers_.find(id);
    return it == Handlers_.end() ? std::function<void()>() : it->second;
  }
  bool Dispatch(int id) const;

 private:
  std::map<int, std::function<void()>> Handlers_;
};

}  // namespace oreval
