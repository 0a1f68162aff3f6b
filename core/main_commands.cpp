// The main window's small commands and the start-up and exit order, free of any toolkit.
#include "core/main_commands.h"

#include "core/commands.h"
#include "core/numtext.h"
#include "core/settings.h"
#include "core/startup.h"

namespace oreval {
namespace {

constexpr TWavelengthRow kWavelengths[] = {
    {"Copper", {451, "1.540562"}, {452, "1.544390"}, {453, "1.541838"}},
    {"Molyb.", {454, "0.709300"}, {455, "0.713590"}, {456, "0.710730"}},
    {"Cobalt", {457, "1.788965"}, {1165, "1.792850"}, {458, "1.790260"}},
    {"Iron", {459, "1.936042"}, {460, "1.939980"}, {461, "1.937355"}},
    {"Chrom.", {462, "2.28970"}, {463, "2.293606"}, {464, "2.291002"}},
};

constexpr TFileOptionsButton kFileOptions[] = {
    {190, "*.DFA      Oreval scan text, one intensity per line"},
    {191, "*.RAW     SIEMENS Diffrac Files Vers.2, (1 Range) "},
    {196, "*.TRU      NEWMOD"},
    {192, "*.*            ASCII ; angles and intensities (2 columns)  "},
    {193, "*.PD3;      ICDD Format"},
    {194, "*.ZDS;      ZDS X-ray software"},
    {195, "*.CRI;       CRI diffractometer software"},
    {197, "*.UDF      PHILIPS, ASCII files"},
    {198, "*.RD        PHILIPS, raw data"},
    {199, "*.RAW     STOE raw files"},
    {200, "*.MDI      JADE - RIGAKU (?\?\?\?)"},
    {201, "*.DIF       MacDiff"},
    {202, "*.ASC      converted RAW file"},
    {203, "*XDA       Rietveld files"},
    {204, "*.XRDML  PANalytical XRDML"},
    {205, "*.BRML    Bruker BRML"},
    {206, "*.RASX    Rigaku RASX"},
    {207, "*.RAS      Rigaku RAS"},
};

constexpr int kSpacings[] = {1, 2, 5, 10, 20};

}  // namespace

void CMAbandonFit(Workspace& ws, Platform& platform) {
  const TMsgResult answer = platform.MessageBox("This will erase all parameters...\nProceed?", "Warning!",
                                                TMsgIcon::Question, TMsgButtons::YesNo, true);
  if (answer != TMsgResult::Yes) return;
  ws.Fit.NoRange = 1;
  ws.Fit.PeakCount = 0;
  ws.State.StatusText = PaddedStatus(kPromptDefineRange);
  ws.Fit.PeakFlags.fill(0);
  ws.Fit.PeakFlags[0] = 1;
  platform.UpdateStatus();
}

bool CMDataSpacing(Workspace& ws, int commandId) {
  const int index = commandId - cmd::kSpacing1;
  if (index < 0 || index >= static_cast<int>(std::size(kSpacings))) return false;
  ws.Fit.DataSpacing = static_cast<int16_t>(kSpacings[index]);
  return true;
}

std::span<const TWavelengthRow> WavelengthRows() { return kWavelengths; }

void ChooseWavelength(Workspace& ws, const std::string& buttonCaption) {
  ws.Scan.LambdaMean = static_cast<float>(AtoF(std::string_view(buttonCaption).substr(0, 19)));
}

std::span<const TFileOptionsButton> FileOptionsButtons() { return kFileOptions; }

int FileOptionsButtonForFormat(int fileFormat) { return fileFormat + kFileOptionsFirstId - 1; }

int16_t FileFormatFromButtons(const std::function<bool(int id)>& isChecked) {
  int16_t format = 1;
  for (int id = kFileOptionsFirstId; id <= kFileOptionsLastId; ++id)
    if (isChecked(id)) format = static_cast<int16_t>(id - kFileOptionsFirstId + 1);
  return format;
}

void CMHelpIndex(Platform& platform) { platform.OpenHelp(THelpRequest::Contents, 0); }
void CMHelpKeyword(Platform& platform) { platform.OpenHelp(THelpRequest::Keyword, 0); }
void CMHelpContext(Platform& platform) { platform.OpenHelp(THelpRequest::Context, kHelpContextGeneral); }

void CMCompanion(Platform& platform) { platform.StartProgram(kCompanionProgram); }

void ReturnToScanView(Workspace& ws, Platform& platform) {
  ws.State.FitShown = 0;
  platform.ShowWindow(TChildWindow::FitGraphics, TWindowShow::Parked);
  platform.ShowWindow(TChildWindow::Results, TWindowShow::Hide);
  platform.ShowWindow(TChildWindow::SingleLinePlot, TWindowShow::Hide);
  platform.ShowWindow(TChildWindow::MultipleLinePlot, TWindowShow::Hide);
}

std::string ClockText(int hours, int minutes, int seconds) {
  return CFormat(" %02d:%02d:%02d  ", hours, minutes, seconds);
}

void RunStartup(Workspace& ws, Platform& platform, const std::string& workingDir, const std::vector<std::string>& words,
                const TStartupHooks& hooks) {
  ReadStartupDirectoryAndCommandLine(ws, workingDir, words);
  ws.State.PaintHold = 0;
  if (hooks.FirstPaint) hooks.FirstPaint();
  // After the first paint, so the settings' wavelengths and format win over a restored fit.
  ReadSettings(ws);
  ws.Scan.LambdaMean = (2 * ws.Scan.Lambda1 + ws.Scan.Lambda2) / 3;
  CheckSettingsVersion(ws, platform);
  if (hooks.ShowAbout) hooks.ShowAbout();
  ws.AllocateAnalysisArrays();
  ws.Fit.RowToggle.fill(1);
}

void RunExit(Workspace& ws, const std::function<void()>& saveFitFiles) {
  WriteSettings(ws);
  if (!ws.State.NoData && saveFitFiles) saveFitFiles();
}

}  // namespace oreval
