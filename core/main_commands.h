// The main window's small commands without a window: abandon fit, spacing, wavelength, file options, help, clock,
// return to the scan view, and the start-up and exit order.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

// Command 205: asks first; Yes clears the peak set and the range but keeps the scan and the peak entries.
void CMAbandonFit(Workspace& ws, Platform& platform);

// Commands 601 to 605 set DataSpacing to 1, 2, 5, 10 or 20; false for any other id.
bool CMDataSpacing(Workspace& ws, int commandId);

// The Wavelength dialog ("WAVEL"): fifteen buttons whose captions are the wavelengths in Å.
struct TWavelengthButton {
  int Id;
  const char* Caption;
};
struct TWavelengthRow {
  const char* Label;  // the anode
  TWavelengthButton Alpha1, Alpha2, Alpha;
};
inline constexpr const char* kWavelengthCaption = "Wavelength";
inline constexpr const char* kWavelengthHint = "Click on the appropriate wavelength!";
std::span<const TWavelengthRow> WavelengthRows();
// A click on a wavelength button: its caption read as a number becomes LambdaMean; Lambda1/2 stay.
void ChooseWavelength(Workspace& ws, const std::string& buttonCaption);

// The File Options dialog ("FILEOPTIONS"): one radio button per format code, id = code + 189.
struct TFileOptionsButton {
  int Id;
  const char* Label;
};
inline constexpr const char* kFileOptionsCaption = "File Options";
inline constexpr int kFileOptionsFirstId = 190;
inline constexpr int kFileOptionsLastId = 207;
inline constexpr int kAsciiButtonId = 192;  // carries the note "separated by blank(s)"
// The buttons in their order on the form (the TRU button sits third).
std::span<const TFileOptionsButton> FileOptionsButtons();
int FileOptionsButtonForFormat(int fileFormat);
// The OK rule: 1 unless a button is checked; the highest checked id wins.
int16_t FileFormatFromButtons(const std::function<bool(int id)>& isChecked);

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
