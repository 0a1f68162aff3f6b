// The main window's commands that call the logic directly: profile options, scan saves, intensity corrections
// with their undo, fit files.
#pragma once

namespace oreval {

class TFitWindow;

// Registers 401–404, 333, 303, 111, 112, 113, 120, 121, 613–615, 617, 630, 631, 335 and 114, keeps the undo item's
// state after loads, and sets the fit-file hooks of start-up and exit.
void InstallCommandWiring(TFitWindow& main);

}  // namespace oreval
