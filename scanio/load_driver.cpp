// Load commands and the dispatch through the format table. Readers only read; everything the workspace,
// the status and the user see of a load happens here, and only once a scan was read.
#include "scanio/load_driver.h"

#include <algorithm>
#include <tuple>

#include "core/arith_fault.h"
#include "core/file_io.h"
#include "core/startup.h"
#include "scanio/damage_hint.h"
#include "scanio/format_table.h"

namespace oreval {
namespace {

// CMLoadNew calls this only after a scan was read and before it writes the new FitLow and FitHigh,
// since the zeros here would wipe them. Flag 0 is the one peak flag left set, although PeakCount
// drops to 0.
void ResetForNewFit(Workspace& ws) {
  ws.Fit.PeakFlags.fill(false);
  ws.Fit.PeakFlags[0] = true;
  ws.State.FitShown = false;
  ws.Fit.PeakCount = 0;
  ws.Fit.FitLow = ws.Fit.FitHigh = 0;
  ws.State.DispXMax = ws.State.DispXMin = 0;
}

void ReportRefusal(Workspace& ws, Platform& platform, const std::string& path, const std::string& text,
                   const std::string& caption = "ERROR!") {
  platform.Message(RefusedLoadText(path, text), caption, TMsgIcon::Stop, true);
  ws.State.StatusText = PaddedStatus(path + " was not loaded  <F5>");
  platform.UpdateStatus();
}

std::string LooksLikeQuestion(const std::string& path, const char* chosen, const char* recognised) {
  return path + "\nis not a " + chosen + " file, but it looks like a " + recognised + " file.\nLoad it as " +
         recognised + "?";
}

void ShowLoadedRange(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  // Without points the display range keeps the values it had; after ResetForNewFit those are 0 and
  // 0.
  if (ws.Scan.Count <= 0) return;
  ws.State.DispXMin = ws.Scan.FirstAngle;
  ws.State.DispXMax = ws.Scan.LastAngle;
  // The new range is stored first so that the callback can work from it. An empty callback is
  // allowed and skipped.
  if (adjust) adjust();
  platform.Repaint();
}

// Chooses and reads the file; the workspace changes only when a scan was read.
std::optional<std::pair<std::string, TScanData>> ChooseAndRead(Workspace& ws, Platform& platform) {
  const TFormatDescriptor* format = FindScanFormat(ws.Scan.FileFormat);
  const std::string ext = format ? format->Extension : "*";
  const std::string savedExt = ws.Scan.Ext;
  // ChooseScanFile builds its dialog filter from Ext, so the chosen format's extension is lent to
  // it for the call and taken back before any return. A cancelled dialog or a refused file thus
  // leaves Ext as it was.
  ws.Scan.Ext = ext;
  const auto path = ChooseScanFile(ws, platform);
  ws.Scan.Ext = savedExt;
  if (!path) return std::nullopt;
  auto scan = ReadScanForLoad(ws, platform, *path);
  if (!scan) return std::nullopt;
  return std::make_pair(*path, std::move(*scan));
}

}  // namespace

std::string RefusedLoadText(const std::string& path, const std::string& reason) { return path + "\n" + reason; }

std::optional<std::string> ChooseScanFile(Workspace& ws, Platform& platform) {
  std::optional<std::string> chosen = ws.Scan.Path;
  if (!ws.State.FileNameGiven) {
    // A bare "*" stays as it is, while an extension such as "raw" becomes "*.raw".
    const std::string pattern = ws.Scan.Ext == "*" ? "*" : "*." + ws.Scan.Ext;
    chosen = platform.OpenFileDialog(kLoadDialogCaption, ws.Scan.Drive + ws.Scan.Dir, pattern);
  }
  // The flag serves one call only; the next load command opens the dialog again.
  ws.State.FileNameGiven = false;
  return chosen;
}

std::optional<TScanData> ReadScanForLoad(Workspace& ws, Platform& platform, const std::string& path) {
  const bool byContent = ws.State.FormatByContent;
  ws.State.FormatByContent = false;
  const auto bytes = ReadWholeFile(path);
  if (!bytes) {
    ReportRefusal(ws, platform, path, "The file cannot be opened.", kLoadCaption);
    return std::nullopt;
  }
  const std::optional<int> recognised = RecognisedFormat(*bytes);
  int code = ws.Scan.FileFormat;
  if (byContent && recognised) code = *recognised;
  const TFormatDescriptor* format = FindScanFormat(code);
  if (!format) {
    ReportRefusal(ws, platform, path, "No reader for this file format; choose one in File Format Options.");
    return std::nullopt;
  }
  platform.SetCursor(TCursor::Wait);
  // A read without points has nothing to show and counts as a refusal.
  const TReadOptions options{ws.Scan.FirstAngle, ws.Scan.LastAngle, ws.Scan.Step, ws.State.ScanBlock};
  const auto read = [&](const TFormatDescriptor& f) {
    TReadResult result = f.Reader(*bytes, options);
    if (result.Scan && result.Scan->Count() == 0)
      result =
          TReadResult::Refused(std::string("This ") + f.Name + " file holds no scan points!\nTry another, please!");
    return result;
  };
  TReadResult result = read(*format);
  // A refused file that another format recognises may be loaded as that one; the chosen format stays.
  if (!result.Scan && recognised && *recognised != code) {
    const TFormatDescriptor* other = FindScanFormat(*recognised);
    platform.SetCursor(TCursor::Arrow);
    if (platform.MessageBox(LooksLikeQuestion(path, format->Name, other->Name), kLoadCaption, TMsgIcon::Question,
                            TMsgButtons::YesNo, false) != TMsgResult::Yes) {
      ws.State.StatusText = PaddedStatus(path + " was not loaded  <F5>");
      platform.UpdateStatus();
      return std::nullopt;
    }
    result = read(*other);
  }
  platform.SetCursor(TCursor::Arrow);
  if (!result.Scan) {
    // Refused, and no format recognises the content: say what the file looks like, not only why the chosen
    // reader failed.
    if (!recognised)
      if (const std::string hint = DamagedFileHint(*bytes); !hint.empty()) result.Error += "\n" + hint;
    ReportRefusal(ws, platform, path, result.Error, result.Caption);
    return std::nullopt;
  }
  return std::move(result.Scan);
}

void CommitScanLoad(Workspace& ws, Platform& platform, const std::string& path, const TScanData& data) {
  TScan& scan = ws.Scan;
  scan.Path = path;
  scan.DialogName = path;
  SplitPath(scan);
  // Nothing of the previous scan survives in entries the new one does not fill.
  std::fill(scan.Angles.begin(), scan.Angles.end(), 0.0f);
  std::fill(scan.Intensities.begin(), scan.Intensities.end(), 0.0f);
  const int capacity = static_cast<int>(std::min(scan.Angles.size(), scan.Intensities.size())) - 1;
  const int count = std::min({data.Count(), kMaxScanPoints, capacity});
  std::copy_n(data.Angles.begin(), count, scan.Angles.begin());
  std::copy_n(data.Intensities.begin(), count, scan.Intensities.begin());
  scan.Count = count;
  std::tie(scan.FirstAngle, scan.LastAngle) = RangeOfPoints(data);
  scan.Step = data.Step;
  if (data.Lambda1) scan.Lambda1 = *data.Lambda1;
  if (data.Lambda2) scan.Lambda2 = *data.Lambda2;
  if (data.Lambda2Lambda1) scan.Lambda2Lambda1 = *data.Lambda2Lambda1;
  if (data.LambdaMean) scan.LambdaMean = *data.LambdaMean;
  if (data.DispYMax) ws.State.DispYMax = *data.DispYMax;
  FinishScanLoad(ws, platform, true);
  if (!data.Notes.empty()) {
    std::string text = path;
    for (const std::string& note : data.Notes) text += "\n" + note;
    platform.Message(text, kLoadCaption, TMsgIcon::Exclamation, false);
  }
}

// Takes the name from DialogName without asking and leaves peaks, fit limits and the displayed
// angle range alone; a caller that wants those renewed must do it itself.
bool ReadScanFile(Workspace& ws, Platform& platform) {
  const std::string path = ws.Scan.DialogName;
  const auto scan = ReadScanForLoad(ws, platform, path);
  if (!scan) return false;
  CommitScanLoad(ws, platform, path, *scan);
  return true;
}

void FinishScanLoad(Workspace& ws, Platform& platform, bool success) {
  if (success) {
    ws.State.StatusText = PaddedStatus(kPromptDefineRange);
    ws.State.NoData = false;
  }
  // Set whatever the value of success; FitLow and FitHigh themselves are not touched here.
  ws.Fit.NoRange = true;
  // Re-arms the recovery point: a later command starts from clear floating-point flags.
  ClearFloatingPointFlags();
  platform.SetCaption(MainCaption(ws));
  platform.SetCursor(TCursor::Arrow);
  platform.UpdateStatus();
}

void LoadScanData(Workspace& ws, Platform& platform, const std::string& path, const TScanData& scan, bool retain,
                  const TDisplayAdjust& adjust) {
  if (retain) {
    ws.State.FitShown = false;
    CommitScanLoad(ws, platform, path, scan);
  } else {
    ResetForNewFit(ws);
    CommitScanLoad(ws, platform, path, scan);
    // The fitting range starts as the whole scan.
    const TPointRange points = ScanPoints(ws.Scan);
    ws.Fit.FitLow = ws.Scan.Angles[points.First];
    ws.Fit.FitHigh = ws.Scan.Angles[points.Last()];
    ws.Fit.NoRange = true;
  }
  ShowLoadedRange(ws, platform, adjust);
}

void CMLoadNew(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  if (const auto read = ChooseAndRead(ws, platform))
    LoadScanData(ws, platform, read->first, read->second, false, adjust);
}

void CMLoadRetain(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  if (const auto read = ChooseAndRead(ws, platform))
    LoadScanData(ws, platform, read->first, read->second, true, adjust);
}

void LoadDroppedFile(Workspace& ws, Platform& platform, const std::string& path, const TDisplayAdjust& adjust) {
  const std::string previous = ws.Scan.Path;
  ws.Scan.Path = path;
  // With the flag set, ChooseScanFile returns Path instead of opening the dialog, which is how the
  // dropped name reaches CMLoadNew.
  ws.State.FileNameGiven = true;
  CMLoadNew(ws, platform, adjust);
  // A refused file leaves the loaded scan and its name as they were.
  if (ws.Scan.DialogName != path) ws.Scan.Path = previous;
}

}  // namespace oreval
