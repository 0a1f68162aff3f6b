// The Size/Strain menu on the desktop: the two analysis windows, the dialogs, the standard editor, and the merge of
// fitted peaks into the standard file.
#pragma once

namespace oreval {

class TFitWindow;
class TPlotWindow;

// Gives the main window its two analysis windows, hidden (802–805 are rows of ui/command_registry.cpp).
void InstallLineAnalysis(TFitWindow& main);

// The analysis windows installed in the main window, or null.
TPlotWindow* SingleLineWindow(const TFitWindow& main);
TPlotWindow* MultipleLineWindow(const TFitWindow& main);

}  // namespace oreval
