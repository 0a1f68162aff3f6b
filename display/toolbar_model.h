// The toolbar's buttons: pictures, hints, commands, and the press / move / release / leave behaviour.
// Positions are client coordinates of the toolbar in its own units (the button row starts at (1, 1)).
#pragma once

#include <span>
#include <string>

namespace oreval {

inline constexpr int kToolbarButtonCount = 8;
inline constexpr int kToolbarPitch = 35;  // a button every 35 units
inline constexpr int kToolbarButtonWidth = 32;
inline constexpr int kToolbarButtonHeight = 24;
inline constexpr int kToolbarOriginX = 1, kToolbarOriginY = 1;
inline constexpr int kToolbarMessage = 0x1105;  // sent to the main window with the button number
inline constexpr const char* kToolbarCaption = "Toolbar";

struct TToolbarButton {
  int RaisedPicture;
  int PressedPicture;
  const char* Hint;
  int Command;
};

std::span<const TToolbarButton> ToolbarButtons();
// A menu item's text without its accelerator marks and padding ("Load a fit... <L>"), empty for no item.
std::string MenuItemText(int command);
// The tooltip of button 1 to 8: its hint, then the menu command it performs with that command's key.
std::string ToolbarTooltip(int button);
// The button (1 to 8) under client x, 0 right of the eighth or left of the client area.
int ToolbarButtonAt(int clientX);
// The command the main window performs for a toolbar message with this button number, 0 for none.
int ToolbarCommand(int button);

class TToolbarModel {
 public:
  // Left button pressed at client x: that button is held and drawn pressed.
  void Press(int clientX);
  // Pointer moved over the client area: the hint goes into the caption; a held button is drawn pressed
  // only while the pointer is over it.
  void Move(int clientX);
  // Left button released at client x: the held button is drawn raised; returns the button number to
  // send to the main window when the release is over the held button, else 0.
  int Release(int clientX);
  // The pointer is over the caption or the border: release a held button and show the plain caption.
  void LeaveClient();

  int Held() const { return Held_; }
  bool DrawnPressed(int button) const { return Held_ != 0 && button == Held_ && HeldShownPressed_; }
  const std::string& Caption() const { return Caption_; }

 private:
  int Held_ = 0;
  bool HeldShownPressed_ = false;
  std::string Caption_ = kToolbarCaption;
};

}  // namespace oreval
