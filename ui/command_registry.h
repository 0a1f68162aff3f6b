// The main window's command table: every menu, key and toolbar command with its handler and menu rules, in one place.
#pragma once

#include "core/commands.h"

namespace oreval {

class TFitWindow;

// One row per command of the main window, in menu order. The handlers look up the window's parts (scan plot,
// fit runner, child windows) when they run, so the table does not depend on the order the parts were made in.
TCommandTable MainWindowCommands(TFitWindow& main);

// Gives the main window its command map from that table with the one input rule (nothing runs while a fit
// does), sets the fit-file hooks of start-up and exit, and shows the profile marks of the workspace.
void InstallCommands(TFitWindow& main);

}  // namespace oreval
