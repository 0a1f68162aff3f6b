// Every readable scan through each of the four writers and back: the same points within what each layout
// holds, or the warning that the written file will not read back as the scan.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scanio/ascii_reader.h"
#include "scanio/format_table.h"
#include "scanio/load_driver.h"
#include "scanio/writers.h"
#include "tests/scanio/binary_fixture.h"
#include "tests/scanio/known_scans.h"
#include "tests/scanio/read_text.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ReadBytes;
using testing::ScriptedPlatform;
using testing::TempDir;
using testing::TKnownScan;

const std::vector<TKnownScan> kSources = testing::WithCollectionScans({
    {"text_20deg.dfa", false, 1},
    {"text_10to20.asc", false, 13},
    {"text_sample.pd3", false, 4},
    {"text_sample.zds", false, 5},
    {"text_four_pairs.cri", false, 6},
    {"text_sample.tru", false, 7},
    {"text_sample.mdi", false, 11},
    {"text_sample.dif", false, 12},
    {"text_25_values.xda", false, 14},
});

// How far a read-back intensity may lie from the written one in each layout.
double IntensityPrecision(const std::string& writer, double intensity) {
  if (writer == "raw") return 0;                                   // float32 as it was
  if (writer == "asc") return 5e-7 + 1e-7 * std::fabs(intensity);  // "%f": six decimals
  if (writer == "xda") return 0.5;                                 // whole counts
  // v² / 100 with v = trunc(10 √(|I| + 0.5)): up to 0.5 above, one step of v (about 0.2 √I) below.
  return 0.2 * std::sqrt(std::fabs(intensity) + 0.5) + 0.5;
}

TEST(RoundTrip, EveryReadableScanThroughEveryWriterReadsBackOrWarns) {
  int pairs = 0, warnings = 0;
  for (const TKnownScan& source : kSources) {
    const std::string path = testing::KnownScanPath(source);
    if (path.empty()) continue;
    const TReadResult read = ReadScan(source.Code, ReadBytes(path));
    ASSERT_TRUE(read.Scan) << source.File << ": " << read.Error;
    const TScanData& scan = *read.Scan;
    for (const TScanWriter& writer : ScanWriters()) {
      SCOPED_TRACE(std::string(source.File) + " as " + writer.Name);
      ++pairs;
      const std::vector<uint8_t> bytes = writer.Encode(scan, TSettings{});
      const std::string problem = ReadBackProblem(writer, scan, bytes);
      if (!problem.empty()) {
        ++warnings;
        continue;
      }
      const TReadResult back = ReadScan(writer.ReadBackFormat, bytes);
      ASSERT_TRUE(back.Scan);
      ASSERT_EQ(back.Scan->Count(), scan.Count());
      // The first point stays where it was: no bogus point in front, none lost at the end.
      // "%7.3f" rounds by up to 5e-4, and the float read back adds up to a few 1e-6 at 100°.
      const double angleLimit = writer.Name == std::string("asc") ? 5.1e-4 : 0.25 * scan.Step;
      EXPECT_NEAR(back.Scan->Angles.front(), scan.Angles.front(), std::max(angleLimit, 1e-4));
      for (int i = 0; i < scan.Count(); ++i) {
        const double v = scan.Intensities[i];
        ASSERT_LE(std::fabs(back.Scan->Intensities[i] - v), IntensityPrecision(writer.Name, v) + 1e-9) << "point " << i;
        ASSERT_NEAR(back.Scan->Angles[i], scan.Angles[i], std::max(angleLimit, 1e-4)) << "point " << i;
      }
    }
  }
  EXPECT_GE(pairs, 36) << "the fixtures at least";
  // Scans of counts read back from every layout; only the few whose values or grid a layout cannot hold warn.
  EXPECT_LE(warnings, pairs / 4);
}

// A scan of 25 points whose range ends at its third-last angle and whose step is off the 0.005° grid.
TScanData AsciiScan(double step, float (*intensity)(int)) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += std::to_string(10.0 + step * i) + " " + std::to_string(intensity(i)) + "\n";
  return *testing::ReadTextResult(&ReadAsciiScan, text).Scan;
}

TEST(RoundTrip, AsciiScansKeepTheirLastPointsAndOffGridStepsInRd) {
  for (const double step : {0.02, 0.0387}) {
    SCOPED_TRACE(step);
    const TScanData scan = AsciiScan(step, [](int i) { return 100.0f + 10.0f * static_cast<float>(i); });
    ASSERT_LT(scan.LastAngle, scan.Angles.back()) << "the range ends at the third-last angle";
    for (const TScanWriter& writer : ScanWriters()) {
      const auto bytes = writer.Encode(scan, TSettings{});
      EXPECT_EQ(ReadBackProblem(writer, scan, bytes), "") << writer.Name;
      const TReadResult back = ReadScan(writer.ReadBackFormat, bytes);
      ASSERT_TRUE(back.Scan) << writer.Name;
      EXPECT_EQ(back.Scan->Count(), 25) << writer.Name;
      EXPECT_NEAR(back.Scan->Angles.back(), 10.0 + 24 * step, 5e-4) << writer.Name;
    }
  }
}

TEST(RoundTrip, SmallCorrectedIntensitiesWarnInTheLayoutsThatRoundThem) {
  const TScanData scan = AsciiScan(0.02, [](int i) { return 1.0f + 0.07f * static_cast<float>(i % 5); });
  for (const TScanWriter& writer : ScanWriters()) {
    const std::string problem = ReadBackProblem(writer, scan, writer.Encode(scan, TSettings{}));
    const bool rounds = writer.Name == std::string("rd") || writer.Name == std::string("xda");
    EXPECT_EQ(problem.empty(), !rounds) << writer.Name << ": " << problem;
    if (rounds) {
      EXPECT_NE(problem.find("the intensity of point"), std::string::npos) << problem;
    }
  }
}

TEST(SaveWarnings, TheSaveCommandSaysWhichFileWasWrittenAndWarnsWhenItWillNotReadBack) {
  TempDir dir;
  dir.Write("small.xy", "10 1.1\n10.02 1.3\n10.04 1.2\n10.06 1.4\n10.08 1.25\n");
  Workspace ws;
  ws.Scan.FileFormat = 3;
  ws.Scan.DialogName = dir.File("small.xy");
  ScriptedPlatform platform;
  ASSERT_TRUE(ReadScanFile(ws, platform));
  CMSaveAsciiScan(ws, platform);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus(kSavedStatus + dir.File("small.asc")));
  EXPECT_TRUE(platform.Messages.empty());
  CMSaveXdaScan(ws, platform);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus(kSavedStatus + dir.File("small.xda")));
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text.rfind(dir.File("small.xda") + "\nwas written, but it will not read back", 0), 0u);
  EXPECT_EQ(platform.Messages[0].Caption, kSaveCaption);
}

}  // namespace
}  // namespace oreval
