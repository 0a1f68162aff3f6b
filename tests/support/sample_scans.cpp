// Demo scans copied and loaded for tests.
#include "tests/support/sample_scans.h"

#include <filesystem>

#include "scanio/load_driver.h"

namespace oreval::testing {

// Copies a sample scan into the test's directory, then loads it through the program's own reader
// and fills in the fit settings. An empty path from the copy ends the load before the workspace is
// touched.
std::string CopySample(const TempDir& dir, const std::string& name) {
  const std::string sample = std::string(OREVAL_SOURCE_DIR) + "/samples/" + name;
  std::error_code error;
  // The error_code overload turns a missing sample into a false return instead of an exception;
  // overwriting lets one directory take the same sample twice.
  if (!std::filesystem::copy_file(sample, dir.File(name), std::filesystem::copy_options::overwrite_existing, error))
    return std::string();
  return dir.File(name);
}

bool LoadTwoPeakSampleWithPicks(Workspace& ws, Platform& platform, const TempDir& dir) {
  const std::string scan = CopySample(dir, "demo_two_peaks.xy");
  if (scan.empty()) return false;
  ws.Settings.StartDir = dir.Path();
  ws.Scan.FileFormat = 3;
  ws.Scan.DialogName = scan;
  if (!ReadScanFile(ws, platform)) return false;
  ws.Fit.FitLow = 37;
  ws.Fit.FitHigh = 46;
  ws.Fit.NoRange = false;
  ws.Fit.SeparateAlpha2 = true;
  ws.Fit.PeakCount = 2;
  const float picks[2][3] = {{38.38f, 4000, 0.15f}, {44.63f, 2000, 0.15f}};
  for (int j = 0; j < 2; ++j) {
    TPeak& p = ws.Fit.Peaks[j];
    p.Position = picks[j][0];
    p.Intensity = picks[j][1];
    // Both sides start with the same width and exponent, so each starting peak is symmetric.
    p.WhmLeft = p.WhmRight = picks[j][2];
    p.ExpoLeft = p.ExpoRight = 2;
  }
  ws.Fit.Background = {0, 0, 0, 90};
  return true;
}

}  // namespace oreval::testing
