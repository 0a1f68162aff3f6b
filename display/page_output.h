// Output commands of the scan plot and the fit page: print, write a vector file, copy to the clipboard.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/platform.h"
#include "core/workspace.h"
#include "display/scan_plot.h"

namespace oreval {

enum class TOutputPage { ScanPlot, FitPage };

inline constexpr const char* kPrintDocumentName = "TEST";
// Vector files are SVG unless the chosen name ends in ".pdf" or ".png".
inline constexpr const char* kPageFilePattern = "*.svg";
inline constexpr const char* kPageFileExtension = ".svg";
inline constexpr const char* kPageFileCaption = "Save the Page as a Drawing File";
// The status notice after a file was written, followed by its name.
inline constexpr const char* kWrittenNotice = "Written: ";
// The desktop's clipboard is opened and emptied as part of putting the page on it, so a failure can only
// show as the page not reaching it.
inline constexpr const char* kClipboardWriteFailedText = "Could\u00b4nt write to clipboard!";
inline constexpr const char* kOutputErrorCaption = "ERROR";
// A vector file that could not be written is reported, followed by its name.
inline constexpr const char* kPageFileFailedText = "Could\u00b4nt write the file:\n";

// The page of each output: the main window's commands draw the scan plot, the fit window's the fit page.
PagePainter OutputPainter(TOutputPage page, const Workspace& ws, const TFilterCoefficients& coefficients = {});

// The page as printed: a small mark at the top of the sheet in device units, then the page on the
// printer's full resolution.
PagePainter PrintPainter(TOutputPage page, const Workspace& ws, const TFilterCoefficients& coefficients = {});

// Asks for the name of a file to write: (caption, directory, pattern) → path, or nothing when cancelled.
using TFileChooser =
    std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)>;

// The name an output of the loaded scan proposes: the scan's stem with the extension, in the scan's folder
// ("oreval" before any scan is loaded).
std::string ProposedOutputPath(const Workspace& ws, const std::string& extension);

// The chosen name with ".svg" added when it has no extension of its own.
std::string PageFileName(const std::string& chosen);

// Command 101 of either window. Cancelling the print dialog ends it without output.
void CMPrintPage(TOutputPage page, const Workspace& ws, Platform& platform,
                 const TFilterCoefficients& coefficients = {});
// Commands 104 (scan plot) and 1002 (fit page): the file dialog, then the page into the chosen file. Without a
// chooser the platform's file dialog asks; the scan's Path is not changed.
void CMWritePageFile(TOutputPage page, const Workspace& ws, Platform& platform, const TFileChooser& choose = {},
                     const TFilterCoefficients& coefficients = {});
// Commands 105 (scan plot) and 1003 (fit page).
void CMCopyPage(TOutputPage page, const Workspace& ws, Platform& platform,
                const TFilterCoefficients& coefficients = {});

}  // namespace oreval
