// The main window's small commands and the start-up and exit order, free of any toolkit.
#include "core/main_commands.h"

#include "core/commands.h"
#include "core/numtext.h"
#include "core/settings.h"
#include "core/startup.h"

namespace oreval {
namespace {

// Rows in the order of TAnode, columns in the order of TKLine.
constexpr const char* kWavelengths[][3] = {
    {"1.540562", "1.544390", "1.541838"},  // copper
    {"0.709300", "0.713590", "0.710730"},  // molybdenum
    {"1.788965", "1.792850", "1.790260"},  // cobalt
    {"1.936042", "1.939980", "1.937355"},  // iron
    {"2.28970", "2.293606", "2.291002"},   // chromium
};

// CMDataSpacing indexes this by the command's distance from kSpacing1, so the order must follow
// the command ids.
constexpr int kSpacings[] = {1, 2, 5, 10, 20};

}  // namespace

// Only Yes goes on; No and a cancelled box leave the workspace untouched.
void CMAbandonFit(Workspace& ws, Platform& platform) {
  const TMsgResult answer = platform.MessageBox("This will erase all parameters...\nProceed?", "Warning!",
                                                TMsgIcon::Question, TMsgButtons::YesNo, true);
  if (answer != TMsgResult::Yes) return;
  ws.Fit.NoRange = true;
  ws.Fit.PeakCount = 0;
  ws.State.StatusText = PaddedStatus(kPromptDefineRange);
  // The fill has to come first, or it would clear entry 0 again.
  ws.Fit.PeakFlags.fill(false);
  ws.Fit.PeakFlags[0] = true;
  platform.UpdateStatus();
}

// Command 603 gives index 2 and so a spacing of 5. An id outside the table leaves DataSpacing as
// it was.
bool CMDataSpacing(Workspace& ws, int commandId) {
  const int index = commandId - cmd::kSpacing1;
  if (index < 0 || index >= static_cast<int>(std::size(kSpacings))) return false;
  ws.Fit.DataSpacing = kSpacings[index];
  return true;
}

// The enum values serve directly as row and column: Cobalt with Alpha is row 2, column 2,
// "1.790260". Reordering either enum means reordering the table.
const char* WavelengthText(TWavelengthChoice choice) {
  return kWavelengths[static_cast<int>(choice.Anode)][static_cast<int>(choice.Line)];
}

void ChooseWavelength(Workspace& ws, TWavelengthChoice choice) {
  // Reading the displayed text keeps the number used and the number shown from drifting apart.
  ws.Scan.LambdaMean = static_cast<float>(AtoF(WavelengthText(choice)));
}

void AcceptFileOptionsDialog(Workspace& ws, std::optional<int> chosenFormat) {
  ws.Scan.FileFormat = chosenFormat.value_or(1);
}

void CMHelpIndex(Platform& platform) { platform.OpenHelp(THelpRequest::Contents, 0); }
void CMHelpKeyword(Platform& platform) { platform.OpenHelp(THelpRequest::Keyword, 0); }
void CMHelpContext(Platform& platform) { platform.OpenHelp(THelpRequest::Context, kHelpContextGeneral); }

void CMCompanion(Platform& platform) { platform.StartProgram(kCompanionProgram); }

void ReturnToScanView(Workspace& ws, Platform& platform) {
  ws.State.FitShown = false;
  platform.ShowWindow(TChildWindow::FitGraphics, TWindowShow::Parked);
  platform.ShowWindow(TChildWindow::Results, TWindowShow::Hide);
  platform.ShowWindow(TChildWindow::SingleLinePlot, TWindowShow::Hide);
  platform.ShowWindow(TChildWindow::MultipleLinePlot, TWindowShow::Hide);
}

// Each part is padded to two digits, so 9, 5, 7 gives " 09:05:07  " and the text keeps its width
// as the time runs.
std::string ClockText(int hours, int minutes, int seconds) {
  return CFormat(" %02d:%02d:%02d  ", hours, minutes, seconds);
}

void RunStartup(Workspace& ws, Platform& platform, const std::string& workingDir, const std::vector<std::string>& words,
                const TStartupHooks& hooks) {
  ReadStartupDirectoryAndCommandLine(ws, workingDir, words);
  ws.State.PaintHold = false;
  if (hooks.FirstPaint) hooks.FirstPaint();
  // After the first paint, so the settings' wavelengths and format win over a restored fit.
  FinishStartup(ws, platform, hooks.ShowAbout);
}

// The settings are written even when no scan is loaded, and a failed write does not stop the fit
// files from being saved.
void RunExit(Workspace& ws, const std::function<void()>& saveFitFiles) {
  WriteSettings(ws);
  if (!ws.State.NoData && saveFitFiles) saveFitFiles();
}

}  // namespace oreval
