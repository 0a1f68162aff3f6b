// The desktop's size-and-strain report: a page window over the report of the peaks fitted now.
#pragma once

namespace oreval {

class TFitWindow;
class TPlotWindow;

// Shows the report window (made on first use, a child of the main window), brought up to date with the present
// fit and standard file.
void ShowSizeStrainReport(TFitWindow& main);
// The window, or null before the first report.
TPlotWindow* SizeStrainReportWindow(const TFitWindow& main);

}  // namespace oreval
