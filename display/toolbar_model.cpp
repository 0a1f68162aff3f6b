// The toolbar's button table and its press / release behaviour.
#include "display/toolbar_model.h"

#include <string>

#include "core/commands.h"

namespace oreval {
namespace {

// Maps a pointer x to a button number, and that number to a hint, a menu text and a command.
// Numbers run from 1 in table order, which is also the order from left to right, and 0 means no
// button. TToolbarModel remembers the held button from Press to Release.
constexpr TToolbarButton kButtons[kToolbarButtonCount] = {
    {1111, 3111, "Load a file", cmd::kLoadNew},
    {1115, 3115, "Define the fitting range", cmd::kRangeByMouse},
    {1116, 3116, "Select peaks to fit", cmd::kSelectPeaks},
    {1117, 3117, "Start fit!", cmd::kStartFit},
    {1112, 3112, "Load, but retain parameters", cmd::kLoadRetain},
    {1113, 3113, "Save to OREVAL.DAT", cmd::kSaveResults},
    {1114, 3114, "Copy to Clipboard", cmd::kCopyScan},
    {1118, 3118, "Print the graphics", cmd::kPrint},
};

}  // namespace

std::span<const TToolbarButton> ToolbarButtons() { return kButtons; }

// Text such as "&Start  fit\t<F>" comes out as "Start fit <F>".
std::string MenuItemText(int command) {
  for (const TMenuEntry& e : MainMenu()) {
    if (e.Kind != TMenuKind::Item || e.Id != command) continue;
    std::string out;
    bool blank = true;  // collapses the padding runs and drops the leading ones
    for (const char* c = e.Text; *c; ++c) {
      if (*c == '&') continue;
      const bool space = *c == ' ' || *c == '\t';
      if (space && blank) continue;
      out += space ? ' ' : *c;
      blank = space;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  return {};
}

std::string ToolbarTooltip(int button) {
  if (button < 1 || button > kToolbarButtonCount) return {};
  const TToolbarButton& b = kButtons[button - 1];
  return std::string(b.Hint) + "\n" + MenuItemText(b.Command);
}

// Negative x is refused first, because −10 / 35 truncates to 0 and would hit button 1. x 34 gives
// 1, 35 gives 2, 279 gives 8 and 280 gives 0; the gap after a button counts as part of it.
int ToolbarButtonAt(int clientX) {
  if (clientX < 0) return 0;
  const int k = clientX / kToolbarPitch + 1;
  return k <= kToolbarButtonCount ? k : 0;
}

int ToolbarCommand(int button) {
  if (button < 1 || button > kToolbarButtonCount) return 0;
  return kButtons[button - 1].Command;
}

void TToolbarModel::Press(int clientX) {
  Held_ = ToolbarButtonAt(clientX);
  HeldShownPressed_ = Held_ != 0;
}

void TToolbarModel::Move(int clientX) {
  const int k = ToolbarButtonAt(clientX);
  Caption_ = k ? kButtons[k - 1].Hint : kToolbarCaption;
  if (Held_) HeldShownPressed_ = k == Held_;
}

// The hold ends wherever the release happens, but a number is returned only over the button first
// pressed.
int TToolbarModel::Release(int clientX) {
  HeldShownPressed_ = false;
  const int held = Held_;
  Held_ = 0;
  return held != 0 && ToolbarButtonAt(clientX) == held ? held : 0;
}

void TToolbarModel::LeaveClient() {
  Held_ = 0;
  HeldShownPressed_ = false;
  Caption_ = kToolbarCaption;
}

}  // namespace oreval
