// Loading a scan for the batch tool: settings, format choice and the load driver without dialogs.
#pragma once

#include <optional>
#include <string>

#include "cli/headless_platform.h"
#include "core/workspace.h"
#include "scanio/scan_data.h"

namespace oreval::batch {

struct TLoadOptions {
  std::string Scan;
  std::optional<int> Format;      // --format N
  std::string SettingsFile;       // --settings FILE; default oreval.ini in the working directory
  bool RetainParameters = false;  // load as "retain actual parameters" (series)
  int Block = 0;                  // --block K, from 0: the scan, range or data route of a file holding several
};

// Reads the settings (never writing them), picks the format and loads the scan; false after a reported error.
bool LoadScanForBatch(Workspace& ws, HeadlessPlatform& platform, const TLoadOptions& options, std::ostream& err);

// Reads the settings and the scan with a reader alone, without a load: the scan data, or nothing after a
// reported error. Notes of the reader go to err.
std::optional<TScanData> ReadScanForBatch(const TLoadOptions& options, TSettings& settings, std::ostream& err);

// The settings of a batch load alone (--settings or oreval.ini here); false after a reported error.
bool ReadBatchSettings(Workspace& ws, const TLoadOptions& options, std::ostream& err);

}  // namespace oreval::batch
