// Fit files: byte layout, both saves, the partial and complete restore, and refusal of damaged files.
#include "fit/fit_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_io.h"
#include "core/little_endian.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// A workspace with a 500-point scan in dir and three peaks.
void FillWorkspace(Workspace& ws, const TempDir& dir, int count = 500) {
  // Differs from the scan's directory, so the two saved files land apart. Nothing here creates
  // start/: a test that saves either creates it or sets StartDir to an existing directory.
  ws.Settings.StartDir = dir.Path() + "start/";
  ws.Scan.Dir = dir.Path();
  ws.Scan.Stem = "quartz";
  ws.Scan.Ext = ".raw";
  ws.Scan.Path = dir.File("quartz.raw");
  ws.Scan.Count = count;
  for (int i = 0; i < count; ++i) {
    ws.Scan.Angles[i] = 20 + 0.02f * static_cast<float>(i);
    ws.Scan.Intensities[i] = 100.0f + static_cast<float>(i);
  }
  ws.Scan.FirstAngle = 20;
  ws.Scan.LastAngle = 29.98f;
  ws.Scan.Step = 0.02f;
  ws.Fit.PeakCount = 3;
  ws.Fit.FitLow = 21;
  ws.Fit.FitHigh = 28;
  ws.Fit.SeparateAlpha2 = true;
  ws.Fit.Background = {0.5f, -1, 2, 30};
  for (int p = 0; p < 3; ++p) {
    ws.Fit.Peaks[p].Position = 22.0f + 2.0f * static_cast<float>(p);
    ws.Fit.Peaks[p].Intensity = 1000.0f * static_cast<float>(p + 1);
    ws.Fit.Peaks[p].WhmLeft = ws.Fit.Peaks[p].WhmRight = 0.05f;
    ws.Fit.Peaks[p].ExpoLeft = ws.Fit.Peaks[p].ExpoRight = 1.5f;
  }
  // One cleared flag makes a restore that merely sets all flags fail.
  ws.Fit.Peaks[1].RefinePosition = false;
}

TEST(FitFile, SavesTwoIdenticalFilesWithTheDocumentedLayout) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() + "start");
  Workspace ws;
  FillWorkspace(ws, dir);
  SaveFitFiles(ws);
  const auto last = ReadWholeFile(dir.Path() + "start/lastfit.fit");
  const auto beside = ReadWholeFile(dir.File("quartz.fit"));
  ASSERT_TRUE(last && beside);
  EXPECT_EQ(*last, *beside);
  // The header and peak table take 1255 bytes, then come two float arrays of 500 entries, angles
  // and intensities: 1255 + 2 × 4 × 500 = 5255.
  ASSERT_EQ(last->size(), 5255u);
  const uint8_t* b = last->data();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 9), "OREVAL1.0");
  const std::string path = dir.File("quartz.raw");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 9)), path);
  // The path field runs from offset 9 to 249: the path, one zero byte, and spaces up to the end.
  // The string built above stops at that zero.
  for (std::size_t i = 9 + path.size() + 1; i < 250; ++i) ASSERT_EQ(b[i], ' ') << "offset " << i;
  EXPECT_EQ(GetInt16LE(b + 250), 500);
  EXPECT_EQ(GetInt16LE(b + 252), 3);
  EXPECT_FLOAT_EQ(GetFloatLE(b + 266), 21.0f);
  EXPECT_EQ(GetInt16LE(b + 286), 2);
  EXPECT_EQ(b[288], 1);
  EXPECT_FLOAT_EQ(GetFloatLE(b + 293), 0.5f);
  EXPECT_FLOAT_EQ(GetFloatLE(b + 305), 30.0f);
  // The table starts at 309 with 86 bytes per entry, position first. Entry 1 holds 22 + 2 × 1 =
  // 24. Up to the data at 1255 there is room for (1255 − 309) / 86 = 11 entries.
  EXPECT_FLOAT_EQ(GetFloatLE(b + 309 + 86), 24.0f) << "peak entry 1 position";
  EXPECT_FLOAT_EQ(GetFloatLE(b + 1255), 20.0f);
  EXPECT_FLOAT_EQ(GetFloatLE(b + 1255 + 4 * 500), 100.0f);
}

TEST(FitFile, EmptyStemBecomesLostnameAndLongPathsAreCut) {
  TempDir dir;
  Workspace ws;
  FillWorkspace(ws, dir);
  ws.Settings.StartDir = dir.Path();
  ws.Scan.Stem.clear();
  SaveFitFiles(ws);
  // Saving writes the replacement name back into the workspace, not just onto the disk.
  EXPECT_EQ(ws.Scan.Stem, "lostname");
  EXPECT_TRUE(FileExists(dir.File("lostname.fit")));

  // DialogName, when set, supplies the stored path. This one has 307 characters for a field of 241
  // bytes, so 240 are kept, at offsets 9 to 248, and the zero takes 249.
  ws.Scan.DialogName = "/" + std::string(300, 'd') + "/x.raw";
  const auto bytes = EncodeFitFile(ws);
  EXPECT_EQ(bytes[9 + 240], 0) << "terminator kept inside the field";
  EXPECT_EQ(bytes[9 + 239], 'd');
}

TEST(FitFile, NoScanWritesNothingAndAScanNamedFitIsNotReplaced) {
  TempDir dir;
  Workspace ws;
  FillWorkspace(ws, dir, 0);
  ws.Settings.StartDir = dir.Path();
  SaveFitFiles(ws);
  EXPECT_FALSE(FileExists(dir.File("lastfit.fit")));

  FillWorkspace(ws, dir);
  ws.Settings.StartDir = dir.Path();
  // The scan itself is scan.fit, so a fit file beside it would have the same name and overwrite
  // the measured data. Its 5 bytes must survive, while lastfit.fit is still written.
  dir.Write("scan.fit", "10 1\n");
  ws.Scan.Stem = "scan";
  ws.Scan.Ext = ".fit";
  ws.Scan.Path = dir.File("scan.fit");
  SaveFitFiles(ws);
  EXPECT_EQ(ReadWholeFile(dir.File("scan.fit"))->size(), 5u);
  EXPECT_TRUE(FileExists(dir.File("lastfit.fit")));
}

TEST(FitFile, RoundTripRestoresTheWorkspace) {
  TempDir dir;
  Workspace saved;
  FillWorkspace(saved, dir);
  saved.Settings.StartDir = dir.Path();
  SaveFitFiles(saved);

  Workspace ws;
  ScriptedPlatform platform;
  int adjusted = 0;
  ASSERT_EQ(LoadFitFile(ws, platform, dir.File("quartz.fit"), [&] { ++adjusted; }), TFitLoadResult::Restored);
  EXPECT_EQ(ws.Scan.Path, dir.File("quartz.raw"));
  EXPECT_EQ(ws.Scan.Stem, "quartz");
  EXPECT_EQ(ws.Scan.Count, 500);
  EXPECT_EQ(ws.Fit.PeakCount, 3);
  EXPECT_EQ(ws.Fit.Peaks[1], saved.Fit.Peaks[1]);
  EXPECT_EQ(ws.Fit.Peaks[1].RefinePosition, 0);
  EXPECT_EQ(ws.Fit.Background, saved.Fit.Background);
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[499], 599.0f);
  EXPECT_EQ(ws.State.NoData, 0);
  EXPECT_EQ(ws.Fit.NoRange, 0);
  EXPECT_FLOAT_EQ(ws.State.DispXMin, 20.0f);
  EXPECT_EQ(adjusted, 1);
  EXPECT_TRUE(ws.Fit.SeparateAlpha2) << "the doublet mark follows it";
  EXPECT_NE(platform.Captions.back().find("quartz.raw"), std::string::npos);
  EXPECT_FLOAT_EQ(ws.Fit.Params[2], 22.0f) << "the parameter vector follows the peak table";
}

TEST(FitFile, TenPointsOrFewerRestorePartially) {
  TempDir dir;
  Workspace saved;
  FillWorkspace(saved, dir, 8);
  saved.Settings.StartDir = dir.Path();
  SaveFitFiles(saved);
  Workspace ws;
  ScriptedPlatform platform;
  ASSERT_EQ(LoadFitFile(ws, platform, dir.File("quartz.fit")), TFitLoadResult::Partial);
  EXPECT_EQ(ws.Scan.Count, 8);
  EXPECT_EQ(ws.Fit.PeakCount, 3);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[7], saved.Scan.Angles[7]);
  EXPECT_EQ(ws.State.NoData, 1);
  EXPECT_TRUE(platform.Captions.empty());
}

struct DamageCase {
  const char* Name;
  std::size_t Offset;  // int16 patched at this offset, or the size to cut to when Value < 0
  int Value;
};

class DamagedFitFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFitFile, IsRefusedAndChangesNothing) {
  TempDir dir;
  Workspace saved;
  FillWorkspace(saved, dir);
  auto bytes = EncodeFitFile(saved);
  const DamageCase& c = GetParam();
  if (c.Value < 0)
    bytes.resize(c.Offset);
  else
    PutInt16LE(bytes.data() + c.Offset, static_cast<int16_t>(c.Value));
  WriteFileAtomically(dir.File("bad.fit"), bytes);

  Workspace ws;
  // A recognisable path and the zero counts below show whether anything was assigned before the
  // file was refused; a loader that fills the workspace while still checking would fail here.
  ws.Scan.Path = "before";
  ScriptedPlatform platform;
  EXPECT_EQ(LoadFitFile(ws, platform, dir.File("bad.fit")), TFitLoadResult::Rejected);
  EXPECT_EQ(ws.Scan.Path, "before");
  EXPECT_EQ(ws.Scan.Count, 0);
  EXPECT_EQ(ws.Fit.PeakCount, 0);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Stop);
}

// Offset 250 holds the point count and 252 the peak count. An intact file has 5255 bytes, so a cut
// at 5000 ends inside the intensities and one at 1000 inside the peak table.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFitFile,
                         ::testing::Values(DamageCase{"NegativeCount", 250, -5}, DamageCase{"HugeCount", 250, 30000},
                                           DamageCase{"ElevenPeaks", 252, 11}, DamageCase{"NegativePeaks", 252, -1},
                                           DamageCase{"ShortData", 5000, -1}, DamageCase{"ShortHeader", 1000, -1}),
                         CaseName{});

// Workspaces whose fit files are stored in tests/data: a fresh one with a scan, and one with a fit's peak table
// (held parameters, the doublet, the editor's control ids in every entry).
void TwelvePoints(Workspace& ws) {
  // A fixed path and quarter-degree steps, which floats hold exactly, keep the encoded bytes the
  // same on each run. Twelve points are also just above the limit of ten, so the file restores
  // completely.
  ws.Scan.DialogName = "/data/quartz.raw";
  ws.Scan.Count = 12;
  for (int i = 0; i < 12; ++i) {
    ws.Scan.Angles[i] = 30 + 0.25f * static_cast<float>(i);
    // The pattern 7, 57, 107, 157, 207 repeats every five points.
    ws.Scan.Intensities[i] = 50.0f * static_cast<float>(i % 5) + 7;
  }
  ws.Scan.FirstAngle = 30;
  ws.Scan.LastAngle = 32.75f;
  ws.Scan.Step = 0.25f;
}

Workspace FreshWithScan() {
  Workspace ws;
  TwelvePoints(ws);
  return ws;
}

Workspace FittedPeaks() {
  Workspace ws;
  TwelvePoints(ws);
  ws.Scan.FileFormat = 7;
  ws.Fit.PeakCount = 2;
  ws.Fit.FitLow = 30.5f;
  ws.Fit.FitHigh = 32.5f;
  ws.Fit.SeparateAlpha2 = true;
  ws.Fit.FitFileSpare = 1.5f;
  ws.Fit.Background = {0.25f, -2, 4, 12};
  // Fills entries beyond PeakCount = 2 as well, since the file stores the whole table and the byte
  // comparison covers the unused ones.
  for (int e = 0; e < kPeakEntries; ++e) {
    TPeak& p = ws.Fit.Peaks[e];
    p.Position = 31 + 0.5f * static_cast<float>(e);
    p.Intensity = 900.0f - static_cast<float>(e);
    p.Area = 40;
    p.Fwhm = 0.1f;
    p.WhmLeft = 0.04f;
    p.WhmRight = 0.06f;
    p.ExpoLeft = 1.25f;
    p.ExpoRight = 2;
    p.IntBreadth = 0.12f;
    p.BetaLeft = 0.05f;
    p.BetaRight = 0.07f;
    // Some flags differ between entries, so a shifted entry changes the bytes.
    p.RefinePosition = e % 2 == 1;
    p.RefineIntensity = true;
    p.RefineWhmLeft = false;
    p.RefineWhmRight = e == 1;
    p.RefineExpoLeft = e == 0;
    p.RefineExpoRight = false;
  }
  return ws;
}

struct StoredFitCase {
  const char* File;
  Workspace (*Make)();
};

// Files written by earlier versions: the encoder must keep every byte, and a file read back writes the same bytes.
TEST(FitFile, WritesTheStoredBytesAndReadsThemBackUnchanged) {
  const StoredFitCase cases[] = {{"fit_fresh.fit", &FreshWithScan}, {"fit_peaks.fit", &FittedPeaks}};
  for (const StoredFitCase& c : cases) {
    SCOPED_TRACE(c.File);
    const auto stored = ReadWholeFile(std::string(OREVAL_SOURCE_DIR) + "/tests/data/" + c.File);
    ASSERT_TRUE(stored);
    // A failure here means the layout has changed and existing fit files would no longer match.
    EXPECT_EQ(EncodeFitFile(c.Make()), *stored);

    TempDir dir;
    WriteFileAtomically(dir.File(c.File), *stored);
    Workspace ws;
    ScriptedPlatform platform;
    ASSERT_EQ(LoadFitFile(ws, platform, dir.File(c.File)), TFitLoadResult::Restored);
    // The encoder takes the path from DialogName when it is set, so it gets the restored scan
    // path; the second encoding can then match every byte.
    ws.Scan.DialogName = ws.Scan.Path;
    EXPECT_EQ(EncodeFitFile(ws), *stored);
  }
}

// Only a stored 1 turns the doublet on; the menu mark and the next fit agree on it.
TEST(FitFile, OnlyAStoredOneSelectsTheDoublet) {
  for (const uint8_t stored : {uint8_t{1}, uint8_t{0}, uint8_t{2}}) {
    TempDir dir;
    auto bytes = EncodeFitFile(FittedPeaks());
    bytes[288] = stored;
    WriteFileAtomically(dir.File("doublet.fit"), bytes);
    Workspace ws;
    ScriptedPlatform platform;
    ASSERT_EQ(LoadFitFile(ws, platform, dir.File("doublet.fit")), TFitLoadResult::Restored);
    EXPECT_EQ(ws.Fit.SeparateAlpha2, stored == 1) << int(stored);
    EXPECT_EQ(EncodeFitFile(ws)[288], stored == 1 ? 1 : 0) << int(stored);
  }
}

TEST(FitFile, MissingFileIsSilentAndCancelKeepsThePattern) {
  Workspace ws;
  ScriptedPlatform platform;
  // A missing file differs from a damaged one: the result is Missing and no message appears.
  EXPECT_EQ(LoadFitFile(ws, platform, "/nonexistent/lastfit.fit"), TFitLoadResult::Missing);
  EXPECT_TRUE(platform.Messages.empty());
  ws.Scan.Dir = "/data/";
  // nullopt stands for a cancelled dialog; the search pattern stays in Path and NoData stays 1.
  platform.FileAnswers.push_back(std::nullopt);
  CMLoadFit(ws, platform);
  EXPECT_EQ(ws.Scan.Path, "/data/*.fit");
  EXPECT_EQ(ws.State.NoData, 1);
}

}  // namespace
}  // namespace oreval
