// The main menu resource and the shortcut table as data; the command map over a table of commands.
#include "core/commands.h"

#include <stdexcept>
#include <string>

namespace oreval {
namespace {

using K = TMenuKind;

// Holds the main window's menu and keyboard shortcuts as constant tables and maps command ids to
// handlers. Menu rows, shortcut rows and map entries are joined by the id alone: a key is looked
// up to get an id, and Dispatch runs the handler stored under it. The tables are fixed at compile
// time, while the map is filled at run time and refuses a second entry for an id.
constexpr TMenuEntry kPopupEnd{K::EndPopup, 0, nullptr, kMenuNone};
constexpr TMenuEntry kSeparator{K::Separator, 0, nullptr, kMenuNone};

constexpr TMenuEntry kMainMenu[] = {
    {K::Popup, 0, " &File ", kMenuNone},
    {K::Item, cmd::kLoadNew, "Load for a complete new fit...     \t<F5>", kMenuNone},
    {K::Item, cmd::kLoadRetain, "Load a file but retain actual parameters...   \t<F6>", kMenuNone},
    {K::Item, cmd::kFileOptions, "     File Format Options...", kMenuNone},
    {K::Item, cmd::kLoadFit, "Load a fit...    \t <L>", kMenuNone},
    kSeparator,
    {K::Item, cmd::kChangeFileName, "Change filename before saving...", kMenuNone},
    kSeparator,
    {K::Item, cmd::kSaveSiemensRaw, "Save scan as SIEMENS raw-file \t<F11>", kMenuNone},
    {K::Item, cmd::kSavePhilipsRd, "Save scan as PHILIPS rd-file\t  <p>", kMenuNone},
    {K::Item, cmd::kSaveAscii, "Save scan as ASCII file\t  <a>", kMenuNone},
    {K::Item, cmd::kSaveXda, "Save scan as XDA-file\t<x>", kMenuNone},
    {K::Item, cmd::kSaveResults, "Save fit result to oreval.dat \t<F12>", kMenuNone},
    kSeparator,
    {K::Item, cmd::kPrint, "&Print...", kMenuNone},
    {K::Item, cmd::kPrinterSetup, "P&rinter setup...", kMenuNone},
    kSeparator,
    {K::Item, cmd::kMetafileScan, "Write Metafile of raw data", kMenuNone},
    {K::Item, cmd::kCopyScan, "Copy raw data to Clipboard", kMenuNone},
    kSeparator,
    {K::Item, cmd::kExit, "E&xit", kMenuNone},
    kPopupEnd,
    {K::Popup, 0, "Action", kMenuNone},
    {K::Item, cmd::kRangeByMouse, "Define fitting range with &mouse \t<F8>", kMenuNone},
    {K::Item, cmd::kRangeByInput, "Define fitting range by &input...", kMenuNone},
    kSeparator,
    {K::Item, cmd::kSelectPeaks, "Select &peaks to fit \t<F9>", kMenuNone},
    kSeparator,
    {K::Item, cmd::kStartFit, "&Start fit \t<F10>", kMenuNone},
    {K::Item, cmd::kAbandonFit, "&Abandon fit... ", kMenuNone},
    {K::Item, cmd::kFitSeries, "Fit se&ries...", kMenuNone},
    kPopupEnd,
    {K::Popup, 0, "Profile Options", kMenuNone},
    {K::Popup, 0, " Profile Functions ", kMenuNone},
    {K::Item, cmd::kPearson7, "Pearson VII", kMenuChecked},
    {K::Item, cmd::kCauchy, "Cauchy", kMenuNone},
    {K::Item, cmd::kGauss, "Gauss", kMenuNone},
    kPopupEnd,
    {K::Item, cmd::kAsymmetric, "Assym. reflections", kMenuChecked},
    {K::Item, cmd::kSameShape, "Same shape for all peaks", kMenuNone},
    {K::Item, cmd::kSeparateAlpha2, "Separate alpha2", kMenuNone},
    {K::Item, cmd::kEditPeaks, "Edit Peaks...", kMenuNone},
    {K::Item, cmd::kSubtractPeak, "Substract a Peak...\t<s>", kMenuNone},
    kSeparator,
    {K::Item, cmd::kWavelength, "Wavelength...", kMenuNone},
    kPopupEnd,
    {K::Popup, 0, "General Options", kMenuNone},
    {K::Item, 0, "Fit and display options...", kMenuGrayed},
    {K::Item, cmd::kAdjustDisplay, "Adjust display scaling / UNZOOM \t<F7 or right button>", kMenuNone},
    {K::Item, cmd::kFindBackground, "Try to find background", kMenuGrayed},
    {K::Item, cmd::kDivideIntensities, "Divide intensities by ...", kMenuNone},
    {K::Item, cmd::kFixedSlit, "Convert to fixed slit data", kMenuNone},
    {K::Item, cmd::kVariableSlit, "Convert to variable slit data", kMenuNone},
    {K::Item, cmd::kRachinger, "Alpha2 correction, RACHINGER", kMenuNone},
    {K::Item, cmd::kSimulation, "Pattern simulation/Structure factors ...", kMenuGrayed},
    {K::Item, cmd::kLorentzPolarization, "Lorentz-Polarization correction ...", kMenuNone},
    {K::Item, cmd::kUndoCorrection, "Undo last correction", kMenuGrayed},
    {K::Item, cmd::kDerivatives, "Derivatives...\t<d>", kMenuNone},
    {K::Item, cmd::kQFactors, "Q-Factors...", kMenuGrayed},
    kSeparator,
    {K::Item, 1, "Datapoint spacing for fit:", kMenuGrayed},
    {K::Item, cmd::kSpacing1, "      1", kMenuNone},
    {K::Item, cmd::kSpacing2, "      2", kMenuNone},
    {K::Item, cmd::kSpacing5, "      5", kMenuNone},
    {K::Item, cmd::kSpacing10, "     10", kMenuNone},
    {K::Item, cmd::kSpacing20, "     20", kMenuNone},
    kSeparator,
    {K::Item, 1, "Weighting of the fit points:", kMenuGrayed},
    {K::Item, cmd::kWeightPoisson, "      Poisson weights (traditional)", kMenuChecked},
    {K::Item, cmd::kWeightCounts, "      Counting weights, at least 1", kMenuNone},
    {K::Item, cmd::kWeightUnit, "      Equal weights", kMenuNone},
    {K::Item, cmd::kFitUntilConverged, "Fit until converged", kMenuChecked},
    kPopupEnd,
    {K::Popup, 0, "Results", kMenuNone},
    {K::Item, cmd::kShowFitGraphics, "Show/Print/Copy fit graphics", kMenuNone},
    {K::Item, cmd::kShowResults, "Show/Print/Copy numerical results", kMenuNone},
    kPopupEnd,
    {K::Popup, 0, "Size/Strain", kMenuNone},
    {K::Item, cmd::kEditStandard, "Edit standard file...", kMenuNone},
    {K::Item, cmd::kAddPeaksToStandard, "Add fitted peaks to standard file", kMenuNone},
    {K::Item, cmd::kSingleLine, "Single line analysis...", kMenuNone},
    {K::Item, cmd::kMultipleLine, "Multiple line analysis ...", kMenuNone},
    {K::Item, cmd::kInstrumentFunction, "Instrument function from the fitted standard pattern", kMenuNone},
    {K::Item, cmd::kSizeStrainReport, "Size and strain by every method...", kMenuNone},
    kPopupEnd,
    {K::Popup, 0, "Help", kMenuNone},
    {K::Item, cmd::kAbout, "About Oreval!", kMenuNone},
    {K::Item, cmd::kHelpIndex, "Help system...", kMenuNone},
    {K::Item, cmd::kHelpKeyword, "Help on a specific keyword ...", kMenuNone},
    kPopupEnd,
};

// A row sets either a function key or a letter and leaves the other at 0. Letters match by case,
// which is why 'l' and 'L' both have a row; 'A' has none and finds no command.
constexpr TShortcut kShortcuts[] = {
    {1, 0, cmd::kHelpIndex},     {5, 0, cmd::kLoadNew},         {6, 0, cmd::kLoadRetain},
    {7, 0, cmd::kAdjustDisplay}, {8, 0, cmd::kRangeByMouse},    {9, 0, cmd::kSelectPeaks},
    {10, 0, cmd::kStartFit},     {11, 0, cmd::kSaveSiemensRaw}, {12, 0, cmd::kSaveResults},
    {0, 'a', cmd::kSaveAscii},   {0, 'p', cmd::kSavePhilipsRd}, {0, 'l', cmd::kLoadFit},
    {0, 'L', cmd::kLoadFit},     {0, 'd', cmd::kDerivatives},   {0, 's', cmd::kSubtractPeak},
    {0, 'x', cmd::kSaveXda},
};

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const TMenuEntry> MainMenu() { return kMainMenu; }
std::span<const TShortcut> Shortcuts() { return kShortcuts; }

int CommandForFunctionKey(int functionKey) {
  // The test against 0 keeps letter rows out: without it, key number 0 would match the 'a' row and
  // return kSaveAscii. The 0 returned for an unknown key cannot be mistaken for a command, as no
  // constant in cmd has that value.
  for (const auto& s : kShortcuts)
    if (s.FunctionKey != 0 && s.FunctionKey == functionKey) return s.Command;
  return 0;
}

int CommandForLetter(char letter) {
  // The mirror of the function-key test: without it, a null character would match the F1 row and
  // return kHelpIndex.
  for (const auto& s : kShortcuts)
    if (s.FunctionKey == 0 && s.Letter == letter) return s.Command;
  return 0;
}

TCommandMap::TCommandMap(const TCommandTable& table) {
  for (const auto& [id, command] : table) Add(id, command);
}

void TCommandMap::Add(int id, TCommand command) {
  // When the id is taken, emplace leaves the first entry as it was, so the throw does not disturb
  // the map.
  if (!Commands_.emplace(id, std::move(command)).second)
    throw std::logic_error("command " + std::to_string(id) + " has two entries");
}

void TCommandMap::Replace(int id, std::function<void()> run) {
  const auto it = Commands_.find(id);
  // An unknown id throws instead of being added, so a mistyped id cannot pass unnoticed.
  if (it == Commands_.end()) throw std::logic_error("command " + std::to_string(id) + " has no entry to replace");
  // Run alone is exchanged; Enabled and Checked stay in force.
  it->second.Run = std::move(run);
}

// The pointer leads into the map itself. Adding other ids leaves it valid, since map nodes do not
// move, and Replace changes the handler seen through it.
const TCommand* TCommandMap::Find(int id) const {
  const auto it = Commands_.find(id);
  return it == Commands_.end() ? nullptr : &it->second;
}

TDispatchResult TCommandMap::Dispatch(int id) const {
  // Asked before the lookup, so while input is blocked even an unknown id yields Blocked, not
  // NoHandler.
  if (InputBlocked()) return TDispatchResult::Blocked;
  const TCommand* command = Find(id);
  // An entry with an empty Run counts as having no handler, because calling an empty std::function
  // would throw. The Enabled rule plays no part in this decision.
  if (!command || !command->Run) return TDispatchResult::NoHandler;
  command->Run();
  // Reached once the handler has returned; an exception it throws passes on to the caller.
  return TDispatchResult::Ran;
}

}  // namespace oreval
