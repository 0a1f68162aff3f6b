// Load commands and the dispatch through the format table.
#include "scanio/load_driver.h"

#include "core/arith_fault.h"
#include "core/file_io.h"
#include "core/startup.h"
#include "scanio/format_table.h"

namespace oreval {
namespace {

void ResetForNewFit(Workspace& ws) {
  ws.Fit.PeakFlags.fill(0);
  ws.Fit.PeakFlags[0] = 1;
  ws.State.FitShown = 0;
  ws.Fit.PeakCount = 0;
  ws.State.NoData = 1;
  ws.Scan.Count = 0;
  ws.Fit.FitLow = ws.Fit.FitHigh = 0;
  ws.State.DispXMax = ws.State.DispXMin = 0;
}

// Step 5 of both load commands; false when nothing was loaded.
bool ChooseAndRead(Workspace& ws, Platform& platform) {
  const TFormatDescriptor* format = FindScanFormat(ws.Scan.FileFormat);
  ws.Scan.Ext = format ? format->Extension : "*";
  if (!ChooseScanFile(ws, platform)) {
    ws.Fit.NoRange = 1;  // cancelled: no reader runs, the workspace stays without data
    return false;
  }
  return ReadScanFile(ws, platform);
}

void ShowLoadedRange(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  if (ws.Scan.Count <= 0) return;
  ws.State.DispXMin = ws.Scan.FirstAngle;
  ws.State.DispXMax = ws.Scan.LastAngle;
  if (adjust) adjust();
  platform.Repaint();
}

}  // namespace

bool ChooseScanFile(Workspace& ws, Platform& platform) {
  bool chosen = true;
  if (ws.State.FileNameGiven == 0) {
    const std::string pattern = ws.Scan.Ext == "*" ? "*" : "*." + ws.Scan.Ext;
    ws.Scan.Path = ws.Scan.Drive + ws.Scan.Dir + pattern;
    ws.Scan.DialogName = ws.Scan.Path;
    if (auto path = platform.OpenFileDialog(kLoadDialogCaption, ws.Scan.Drive + ws.Scan.Dir, pattern)) {
      ws.Scan.DialogName = *path;
      ws.Scan.Path = *path;
    } else {
      chosen = false;
    }
  }
  ws.State.FileNameGiven = 0;
  ws.Scan.DialogName = ws.Scan.Path;
  return chosen;
}

bool ReadScanFile(Workspace& ws, Platform& platform) {
  ws.Scan.Path = ws.Scan.DialogName;
  SplitPath(ws.Scan);
  const TFormatDescriptor* format = FindScanFormat(ws.Scan.FileFormat);
  if (!format || !format->Reader) {
    ws.State.StatusText = PaddedStatus(format ? std::string("The ") + format->Name + " reader is not available yet."
                                              : "No reader for this file format; choose one in File Format Options.");
    FinishScanLoad(ws, platform, false);
    return false;
  }
  const auto bytes = ReadWholeFile(ws.Scan.Path);
  if (!bytes) {
    ws.State.StatusText = PaddedStatus("Cannot open " + ws.Scan.Path + "  <F5>");
    FinishScanLoad(ws, platform, false);
    return false;
  }
  bool accepted = false;
  RunRecoverable(platform, [&] { accepted = format->Reader(*bytes, ws, platform); });
  if (!accepted && ws.State.StatusText == PaddedStatus(kPromptLoad))
    ws.State.StatusText = PaddedStatus("No scan data in " + ws.Scan.Path + "  <F5>");
  FinishScanLoad(ws, platform, accepted);
  return accepted;
}

void FinishScanLoad(Workspace& ws, Platform& platform, bool success) {
  if (success) {
    ws.State.StatusText = PaddedStatus(kPromptDefineRange);
    ws.State.NoData = 0;
  }
  ws.Fit.NoRange = 1;
  platform.SetCaption(MainCaption(ws));
  platform.SetCursor(TCursor::Arrow);
  platform.UpdateStatus();
}

void CMLoadNew(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  ResetForNewFit(ws);
  ChooseAndRead(ws, platform);
  const int count = ws.Scan.Count;
  if (count >= 1) {
    ws.Fit.FitLow = ws.Scan.Angles[1];
    ws.Fit.FitHigh = ws.Scan.Angles[count - 1];
  }
  ws.Fit.NoRange = 1;
  ShowLoadedRange(ws, platform, adjust);
}

void CMLoadRetain(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  ws.State.FitShown = 0;
  ws.State.NoData = 1;
  ChooseAndRead(ws, platform);
  ShowLoadedRange(ws, platform, adjust);
}

void LoadDroppedFile(Workspace& ws, Platform& platform, const std::string& path, const TDisplayAdjust& adjust) {
  ws.Scan.Path = path;
  ws.State.FileNameGiven = 1;
  CMLoadNew(ws, platform, adjust);
}

}  // namespace oreval
