// Fit files beside a scan keep the fit of that scan: a scan without peaks never replaces one, and a path
// stored on another system names a file in this one's directories.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_io.h"
#include "fit/fit_file.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

void LoadScan(Workspace& ws, const TempDir& dir, const std::string& stem, const std::string& ext) {
  ws.Settings.StartDir = dir.Path();
  ws.Scan.Dir = dir.Path();
  ws.Scan.Stem = stem;
  ws.Scan.Ext = ext;
  ws.Scan.Path = dir.File(stem + ext);
  ws.Scan.Count = 50;
  for (int i = 0; i < 50; ++i) {
    ws.Scan.Angles[i] = 20 + 0.02f * static_cast<float>(i);
    ws.Scan.Intensities[i] = 100.0f + static_cast<float>(i);
  }
  ws.State.NoData = false;
}

TEST(FitFileBesideTheScan, AScanWithoutPeaksNeverReplacesAFit) {
  TempDir dir;
  Workspace ws;
  LoadScan(ws, dir, "quartz", ".raw");
  ws.Fit.PeakCount = 2;
  SaveFitFiles(ws);
  const auto fitted = ReadWholeFile(dir.File("quartz.fit"));
  ASSERT_TRUE(fitted);

  // The fitted scan saved as XDA and loaded for a new fit: no peaks, the same stem; the exit saves.
  LoadScan(ws, dir, "quartz", ".xda");
  ws.Fit.PeakCount = 0;
  SaveFitFiles(ws);
  EXPECT_EQ(ReadWholeFile(dir.File("quartz.fit")), fitted) << "the fit of the first scan stays";
  EXPECT_TRUE(FileExists(dir.File("lastfit.fit")));

  // A scan that was never fitted gets no fit file at all.
  LoadScan(ws, dir, "other", ".raw");
  SaveFitFiles(ws);
  EXPECT_FALSE(FileExists(dir.File("other.fit")));
}

TEST(FitFileBesideTheScan, APathStoredWithBackslashesNamesAFileBesideTheFit) {
  TempDir dir;
  Workspace saved;
  LoadScan(saved, dir, "quartz", ".raw");
  saved.Fit.PeakCount = 1;
  saved.Scan.DialogName = "c:\\data\\quartz.raw";
  WriteFileAtomically(dir.File("foreign.fit"), EncodeFitFile(saved));

  Workspace ws;
  ws.Settings.StartDir = dir.Path();
  ScriptedPlatform platform;
  ASSERT_EQ(LoadFitFile(ws, platform, dir.File("foreign.fit")), TFitLoadResult::Restored);
  EXPECT_EQ(ws.Scan.Stem, "quartz");
  EXPECT_EQ(ws.Scan.Ext, ".raw");
  EXPECT_EQ(ws.Scan.Dir, dir.Path());
  EXPECT_EQ(ws.Scan.Path, dir.File("quartz.raw"));
  SaveFitFiles(ws);
  EXPECT_TRUE(FileExists(dir.File("quartz.fit")));
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
  EXPECT_FALSE(FileExists("c:\\data\\quartz.fit"));
}

}  // namespace
}  // namespace oreval
