// Batch loading through the same load commands as the desktop program.
#include "cli/scan_loading.h"

#include <unistd.h>

#include <memory>
#include <ostream>
#include <tuple>

#include "core/file_io.h"
#include "core/settings.h"
#include "core/startup.h"
#include "display/scales.h"
#include "scanio/damage_hint.h"
#include "scanio/format_table.h"
#include "scanio/load_driver.h"

namespace oreval::batch {
namespace {

// Loads one scan without dialogs, either through the load commands into a workspace
// (LoadScanForBatch) or with the format's reader alone (ReadScanForBatch). Both first go through
// PrepareBatchLoad, which reads the settings, checks that the scan exists and fixes a format code
// that has a reader. FormatForFile supplies that code when the options give none. Errors go to the
// caller's stream as lines that start with the file concerned.
std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? WithTrailingSlash(buffer) : std::string("./");
}

}  // namespace

bool ReadBatchSettings(Workspace& ws, const TLoadOptions& options, std::ostream& err) {
  if (options.SettingsFile.empty()) {
    ws.Settings.StartDir = CurrentDirectory();
    ReadSettings(ws);
  } else {
    if (!FileExists(options.SettingsFile)) {
      err << options.SettingsFile << ": settings file not found\n";
      return false;
    }
    // Read the named file as the settings file of its directory.
    const auto slash = options.SettingsFile.rfind('/');
    ws.Settings.StartDir = slash == std::string::npos ? CurrentDirectory() : options.SettingsFile.substr(0, slash + 1);
    ReadSettings(ws, options.SettingsFile);
  }
  ws.Scan.LambdaMean = MeanWavelength(ws.Scan.Lambda1, ws.Scan.Lambda2);
  return true;
}

namespace {

// The settings and the format of the load; false after a reported error.
bool PrepareBatchLoad(Workspace& ws, const TLoadOptions& options, std::ostream& err) {
  if (!ReadBatchSettings(ws, options, err)) return false;
  if (!FileExists(options.Scan)) {
    err << options.Scan << ": file not found\n";
    return false;
  }
  ws.Scan.FileFormat = options.Format.value_or(FormatForFile(options.Scan, ws.Scan.FileFormat));
  if (!FindScanFormat(ws.Scan.FileFormat)) {
    err << options.Scan << ": no reader for format " << ws.Scan.FileFormat << '\n';
    return false;
  }
  return true;
}

}  // namespace

bool LoadScanForBatch(Workspace& ws, HeadlessPlatform& platform, const TLoadOptions& options, std::ostream& err) {
  if (!PrepareBatchLoad(ws, options, err)) return false;
  ws.State.ScanBlock = options.Block;
  // Not null here, because PrepareBatchLoad has refused codes without a descriptor.
  const TFormatDescriptor* format = FindScanFormat(ws.Scan.FileFormat);
  ws.Scan.Path = options.Scan;
  ws.State.FileNameGiven = true;
  platform.Files.push_back(options.Scan);
  // The display range matters to the batch tool too: peak estimates read it as a click would.
  const TDisplayAdjust adjust = [&] {
    ComputeAxisScales(ws);
    CMAdjustDisplay(ws, platform);
  };
  if (options.RetainParameters)
    CMLoadRetain(ws, platform, adjust);
  else
    CMLoadNew(ws, platform, adjust);
  // The outcome is read from the workspace: a load counts only if there is data and the dialog
  // name is the scan asked for.
  if (ws.State.NoData || ws.Scan.DialogName != options.Scan) {
    err << options.Scan << ": not loaded as " << format->Name << '\n';
    return false;
  }
  return true;
}

std::optional<TScanData> ReadScanForBatch(const TLoadOptions& options, TSettings& settings, std::ostream& err) {
  auto ws = std::make_unique<Workspace>();
  if (!PrepareBatchLoad(*ws, options, err)) return std::nullopt;
  settings = ws->Settings;
  const TFormatDescriptor* format = FindScanFormat(ws->Scan.FileFormat);
  const auto bytes = ReadWholeFile(options.Scan);
  if (!bytes) {
    err << options.Scan << ": cannot be read\n";
    return std::nullopt;
  }
  TReadResult result = format->Reader(*bytes, {ws->Scan.FirstAngle, ws->Scan.LastAngle, ws->Scan.Step, options.Block});
  if (!result.Scan || result.Scan->Count() == 0) {
    std::string reason = result.Scan ? "no scan points" : result.Error;
    if (!RecognisedFormat(*bytes))
      if (const std::string hint = DamagedFileHint(*bytes); !hint.empty()) reason += " " + hint;
    for (char& c : reason)
      if (c == '\n') c = ' ';
    err << options.Scan << ": not loaded as " << format->Name << " (" << reason << ")\n";
    return std::nullopt;
  }
  for (std::string note : result.Scan->Notes) {
    for (char& c : note)
      if (c == '\n') c = ' ';
    err << options.Scan << ": " << note << '\n';
  }
  std::tie(result.Scan->FirstAngle, result.Scan->LastAngle) = RangeOfPoints(*result.Scan);
  return std::move(result.Scan);
}

}  // namespace oreval::batch
