// Batch loading through the same load commands as the desktop program.
#include "cli/scan_loading.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ostream>

#include "core/file_io.h"
#include "core/settings.h"
#include "core/startup.h"
#include "display/scales.h"
#include "scanio/format_table.h"
#include "scanio/load_driver.h"

namespace oreval::batch {
namespace {

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? WithTrailingSlash(buffer) : std::string("./");
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

int FormatForFile(const std::string& path, int settingsFormat) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return settingsFormat;
  const std::string ext = Lower(path.substr(dot + 1));
  int found = 0, matches = 0;
  for (const auto& f : ScanFormats()) {
    if (ext == f.Extension) {
      found = f.Code;
      ++matches;
    }
  }
  return matches == 1 ? found : settingsFormat;
}

bool LoadScanForBatch(Workspace& ws, HeadlessPlatform& platform, const TLoadOptions& options, std::ostream& err) {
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
  ws.Scan.LambdaMean = (2 * ws.Scan.Lambda1 + ws.Scan.Lambda2) / 3;
  ws.Scan.FileFormat = static_cast<int16_t>(options.Format.value_or(FormatForFile(options.Scan, ws.Scan.FileFormat)));
  const TFormatDescriptor* format = FindScanFormat(ws.Scan.FileFormat);
  if (!format || !format->Reader) {
    err << options.Scan << ": no reader for format " << ws.Scan.FileFormat << '\n';
    return false;
  }
  if (!FileExists(options.Scan)) {
    err << options.Scan << ": file not found\n";
    return false;
  }
  ws.Scan.Path = options.Scan;
  ws.State.FileNameGiven = 1;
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
  if (ws.State.NoData) {
    std::string status = ws.State.StatusText;
    while (!status.empty() && status.back() == ' ') status.pop_back();
    err << options.Scan << ": not loaded as " << format->Name << " (" << status << ")\n";
    return false;
  }
  return true;
}

}  // namespace oreval::batch
