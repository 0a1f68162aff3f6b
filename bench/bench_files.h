// The files the whole-process benchmarks hand to the batch tool: a scratch directory, a loaded scan as
// two-column text, and the starting fit file next to it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/file_io.h"
#include "core/numtext.h"
#include "core/workspace.h"
#include "fit/fit_file.h"

namespace oreval::benchfiles {

// A new directory under the system's temporary folder, ending with '/'; the benchmark cannot run without it.
inline std::string MakeDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern + "/";
}

// The loaded scan as "angle count" lines, the way a diffractometer's export reads.
inline void WriteXyScan(const Workspace& ws, const std::string& path) {
  std::string text;
  for (int i = 0; i < ws.Scan.Count; ++i)
    text += CFormat("%.3f %.0f\n", static_cast<double>(ws.Scan.Angles[static_cast<std::size_t>(i)]),
                    static_cast<double>(ws.Scan.Intensities[static_cast<std::size_t>(i)]));
  WriteFileAtomically(path, text);
}

// dir + "start.fit": the loaded starting peaks with a range just inside the scan, naming dir + "start.xy".
inline void WriteStartingFit(Workspace& ws, const std::string& dir) {
  ws.Fit.FitLow += 0.05f;
  ws.Fit.FitHigh -= 0.05f;
  ws.Scan.Dir = dir;
  ws.Scan.Stem = "start";
  ws.Scan.Ext = ".xy";
  ws.Scan.DialogName = dir + "start.xy";
  WriteFileAtomically(dir + "start.fit", EncodeFitFile(ws));
}

}  // namespace oreval::benchfiles
