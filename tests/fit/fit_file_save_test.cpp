// Fit files beside a scan keep the fit of that scan: a scan without peaks never replaces one, and a path
// stored on another system names a file in this one's directories.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_io.h"
#include "fit/fit_file.h"
#include "fit/fit_file_owner.h"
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

// Fitting demo.xda after demo.xy in the same folder: demo.fit holds the first scan's fit and is replaced
// only when the user says Yes (No is the default); the exit save, with no one to ask, keeps it.
TEST(FitFileBesideTheScan, AnotherScansFitIsReplacedOnlyWhenTheUserSaysSo) {
  TempDir dir;
  Workspace ws;
  LoadScan(ws, dir, "demo", ".xy");
  ws.Fit.PeakCount = 1;
  ScriptedPlatform platform;
  SaveFitFiles(ws, &platform);
  SaveFitFiles(ws, &platform);
  EXPECT_TRUE(platform.Messages.empty()) << "the scan's own fit is replaced without a question";
  const auto first = ReadWholeFile(dir.File("demo.fit"));
  ASSERT_TRUE(first);
  EXPECT_EQ(FitFileOwnership(ws, dir.File("demo.fit")).Owner, TFitFileOwner::ThisScan);

  LoadScan(ws, dir, "demo", ".xda");
  ws.Fit.PeakCount = 2;
  const TFitFileOwnership owner = FitFileOwnership(ws, dir.File("demo.fit"));
  EXPECT_EQ(owner.Owner, TFitFileOwner::OtherScan);
  EXPECT_EQ(owner.RecordedScan, dir.File("demo.xy"));
  EXPECT_EQ(FitFileConflict(ws),
            dir.File("demo.fit") + ": holds the fit of another scan (" + dir.File("demo.xy") + ")");

  SaveFitFiles(ws);  // the exit: nobody to ask
  EXPECT_EQ(ReadWholeFile(dir.File("demo.fit")), first);
  platform.MessageAnswers = {TMsgResult::No};
  SaveFitFiles(ws, &platform);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Buttons, TMsgButtons::YesNoDefaultNo);
  EXPECT_NE(platform.Messages[0].Text.find("holds the fit of another scan:\n" + dir.File("demo.xy")), std::string::npos)
      << platform.Messages[0].Text;
  EXPECT_NE(platform.Messages[0].Text.find("Replace it with the fit of demo.xda?"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir.File("demo.fit")), first);
  EXPECT_NE(ReadWholeFile(dir.File("lastfit.fit")), first) << "the new fit is kept in lastfit.fit";

  platform.MessageAnswers = {TMsgResult::Yes};
  SaveFitFiles(ws, &platform);
  EXPECT_EQ(ReadWholeFile(dir.File("demo.fit")), ReadWholeFile(dir.File("lastfit.fit")));
  EXPECT_EQ(FitFileOwnership(ws, dir.File("demo.fit")).Owner, TFitFileOwner::ThisScan);

  // A file of that name that is no fit file at all is asked about too.
  dir.Write("other.fit", "not a fit");
  LoadScan(ws, dir, "other", ".xy");
  EXPECT_EQ(FitFileOwnership(ws, dir.File("other.fit")).Owner, TFitFileOwner::NotAFit);
  platform.MessageAnswers = {TMsgResult::No};
  SaveFitFiles(ws, &platform);
  EXPECT_EQ(platform.Messages.size(), 3u);
  EXPECT_EQ(ReadWholeFile(dir.File("other.fit")), std::vector<uint8_t>({'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 't'}));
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
