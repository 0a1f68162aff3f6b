// The main window's small commands without a window: abandon fit, spacing, wavelength, file options, help, clock,
// return to the scan view, and the start-up and exit order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

// Command 205: asks first; Yes clears the peak set and the range but keeps the scan and the peak entries.
void CMAbandonFit(Workspace& ws, Platform& platform);

// Commands 601 to 605 set DataSpacing to 1, 2, 5, 10 or 20; false for any other id.
bool CMDataSpacing(Workspace& ws, int commandId);

// The wavelengths the Wavelength dialog ("WAVEL") offers: Kα1, Kα2 and their mean Kα of five anodes.
enum class TAnode { Copper, Molybdenum, Cobalt, Iron, Chromium };
enum class TKLine { Alpha1, Alpha2, Alpha };
struct TWavelengthChoice {
  TAnode Anode;
  TKLine Line;
};
// The wavelength in Å as the dialog shows it ("1.540562").
const char* WavelengthText(TWavelengthChoice choice);
// A click on a wavelength: its text read as a number becomes LambdaMean; Lambda1/2 stay.
void ChooseWavelength(Workspace& ws, TWavelengthChoice choice);

// The File Options dialog ("FILEOPTIONS") opens with the button of FileFormat chosen. "OK": the chosen format code
// becomes FileFormat, 1 when none is chosen.
void AcceptFileOptionsDialog(Workspace& ws, std::optional<int> chosenFormat);

// Commands 640, 641 and 642 (context 10).
void CMHelpIndex(Platform& platform);
void CMHelpKeyword(Platform& platform);
void CMHelpContext(Platform& platform);
inline constexpr int kHelpContextGeneral = 10;

// Command 618 (grayed in the menu): starts the Q-factor companion program; failure is silent.
inline constexpr const char* kCompanionProgram = "vemtor";
void CMCompanion(Platform& platform);

// A key or a frame click in the main window: park the fit graphics, hide the side windows.
void ReturnToScanView(Workspace& ws, Platform& platform);

// The status line clock " hh:mm:ss  ".
std::string ClockText(int hours, int minutes, int seconds);

// What the start-up sequence needs of the window; an empty hook is skipped.
struct TStartupHooks {
  std::function<void()> FirstPaint;  // performs the first-paint load and draws
  std::function<void()> ShowAbout;   // the modal About box
};
// Steps 4 to 14 of the start-up, in order: directories and command line, first paint, settings,
// LambdaMean, version check (help context 18), About box, analysis arrays, row toggles.
void RunStartup(Workspace& ws, Platform& platform, const std::string& workingDir, const std::vector<std::string>& words,
                const TStartupHooks& hooks);

// The exit order: the settings first, then the fit files when a scan is loaded.
void RunExit(Workspace& ws, const std::function<void()>& saveFitFiles);

}  // namespace oreval
