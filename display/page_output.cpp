// Printing, vector files and the clipboard for the scan plot and the fit page.
#include "display/page_output.h"

#include <string>

#include "display/fit_graphics.h"

namespace oreval {

// Builds a painter for the chosen page and hands it to the platform for printing, writing to a
// file or copying. A painter holds the workspace by reference and draws its state at the time it
// runs, so the workspace must outlive it; the filter coefficients are copied and affect the scan
// plot alone. Printing wraps the same painter to add a mark, while the file and clipboard commands
// use it directly and report a failure to the user.
PagePainter OutputPainter(TOutputPage page, const Workspace& ws, const TFilterCoefficients& coefficients) {
  if (page == TOutputPage::FitPage) return [&ws](Surface& surface) { DrawFitGraphics(surface, ws); };
  return [&ws, coefficients](Surface& surface) { DrawScanPlot(surface, ws, coefficients); };
}

PagePainter PrintPainter(TOutputPage page, const Workspace& ws, const TFilterCoefficients& coefficients) {
  PagePainter draw = OutputPainter(page, ws, coefficients);
  // The inner painter is captured by value, so the returned one stays usable after this function
  // ends.
  return [draw](Surface& surface) {
    surface.SetPen({{0, 0, 0}, 0, TPenStyle::Solid});
    surface.Rectangle(50, 90, 300, 105);  // before the page mapping: printer device units
    draw(surface);
  };
}

std::string ProposedOutputPath(const Workspace& ws, const std::string& extension) {
  // The parts are joined without adding separators, so Dir has to end with its own slash.
  const std::string stem = ws.Scan.Stem.empty() ? std::string("oreval") : ws.Scan.Stem;
  return ws.Scan.Drive + ws.Scan.Dir + stem + extension;
}

std::string PageFileName(const std::string& chosen) {
  const std::size_t slash = chosen.find_last_of('/');
  const std::size_t dot = chosen.find_last_of('.');
  // A dot counts only after the last slash and not as the first character there: "/a.b/plot" and
  // "/tmp/.svg" both get ".svg" appended, while "plot.dat" stays as it is.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return hasExtension ? chosen : chosen + kPageFileExtension;
}

void CMPrintPage(TOutputPage page, const Workspace& ws, Platform& platform, const TFilterCoefficients& coefficients) {
  platform.PrintPage(PrintPainter(page, ws, coefficients), kPrintDocumentName);
}

void CMWritePageFile(TOutputPage page, const Workspace& ws, Platform& platform, const TFileChooser& choose,
                     const TFilterCoefficients& coefficients) {
  const std::string proposed = ProposedOutputPath(ws, kPageFileExtension);
  // An empty std::function tests false, which selects the platform's own dialog.
  const std::optional<std::string> chosen = choose
                                                ? choose(kPageFileCaption, proposed, kPageFilePattern)
                                                : platform.OpenFileDialog(kPageFileCaption, proposed, kPageFilePattern);
  // Cancelling and an empty name both end the command without a file or a message.
  if (!chosen || chosen->empty()) return;
  // The completed name is used for writing and in both messages, so the user sees the file
  // actually meant.
  const std::string path = PageFileName(*chosen);
  if (!platform.WritePageFile(OutputPainter(page, ws, coefficients), path))
    platform.Message(kPageFileFailedText + path, kOutputErrorCaption, TMsgIcon::Stop);
  else
    platform.ShowNotice(kWrittenNotice + path);
}

void CMCopyPage(TOutputPage page, const Workspace& ws, Platform& platform, const TFilterCoefficients& coefficients) {
  // Only failure is reported; a successful copy gives no notice.
  if (!platform.CopyPage(OutputPainter(page, ws, coefficients)))
    platform.Message(kClipboardWriteFailedText, kOutputErrorCaption, TMsgIcon::None);
}

}  // namespace oreval
