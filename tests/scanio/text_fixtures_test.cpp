// Every text format loads its fixture through the format table, and CR LF line ends read like LF.
#include <gtest/gtest.h>

#include <string>

#include "scanio/load_driver.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::FixturePath;
using testing::ScriptedPlatform;

// Loads small fixture files by format number and checks the count and one chosen point of each.
// Load puts the format and path into a fresh Workspace, runs ReadScanFile and expects no message.
// Where a case names a CR LF twin, that file is loaded the same way and the two scans must agree
// exactly.
struct FixtureCase {
  const char* Name;
  int Format;
  const char* File;
  const char* CrLfFile;  // the same scan with CR LF line ends, or nullptr
  int Count;
  int Index;  // an entry whose angle and intensity are checked
  float Angle, Intensity;
};

// Uses EXPECT and not ASSERT, because the fatal assertions of GoogleTest work only in functions
// returning void. A failed load therefore still returns a Workspace, and the caller's checks fail
// as well.
Workspace Load(int format, const char* file) {
  Workspace ws;
  ScriptedPlatform platform;
  ws.Scan.FileFormat = format;
  ws.Scan.DialogName = FixturePath(file);
  EXPECT_TRUE(ReadScanFile(ws, platform)) << file;
  EXPECT_TRUE(platform.Messages.empty()) << file;
  EXPECT_EQ(ws.State.NoData, 0) << file;
  return ws;
}

class TextFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(TextFixtures, LoadThroughTheFormatTable) {
  const FixtureCase& c = GetParam();
  const Workspace ws = Load(c.Format, c.File);
  EXPECT_EQ(ws.Scan.Count, c.Count);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[c.Index], c.Angle);
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[c.Index], c.Intensity);
  // A null twin ends the case here, before Load would be given a null name.
  if (!c.CrLfFile) return;
  const Workspace crlf = Load(c.Format, c.CrLfFile);
  EXPECT_EQ(crlf.Scan.Count, ws.Scan.Count);
  EXPECT_EQ(crlf.Scan.FirstAngle, ws.Scan.FirstAngle);
  EXPECT_EQ(crlf.Scan.LastAngle, ws.Scan.LastAngle);
  EXPECT_EQ(crlf.Scan.Step, ws.Scan.Step);
  // Exact comparison of the whole containers, not only the first Count entries, so leftovers
  // behind the data must agree too.
  EXPECT_EQ(crlf.Scan.Angles, ws.Scan.Angles);
  EXPECT_EQ(crlf.Scan.Intensities, ws.Scan.Intensities);
}

// Index picks the last point, except for MacDiff, where it is the third of four. Its intensity is
// written in hexadecimal: 0x1234 is 4660. A new case needs an Index below its Count.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextFixtures,
    ::testing::Values(FixtureCase{"Dfa", 1, "text_20deg.dfa", "text_20deg_crlf.dfa", 3, 2, 20.03f, 30},
                      FixtureCase{"Asc", 13, "text_10to20.asc", "text_10to20_crlf.asc", 20, 19, 19.5f, 195},
                      FixtureCase{"Pd3", 4, "text_sample.pd3", "text_sample_crlf.pd3", 10, 9, 10.18f, 10},
                      FixtureCase{"Zds", 5, "text_sample.zds", "text_sample_crlf.zds", 4, 3, 5.06f, 10},
                      FixtureCase{"Cri", 6, "text_four_pairs.cri", "text_four_pairs_crlf.cri", 4, 3, 10.06f, 110},
                      FixtureCase{"CriWithoutFinalLineEnd", 6, "text_four_pairs_noend.cri", nullptr, 4, 3, 10.06f, 110},
                      FixtureCase{"Tru", 7, "text_sample.tru", "text_sample_crlf.tru", 2, 1, 11.0f, 2500},
                      FixtureCase{"Mdi", 11, "text_sample.mdi", "text_sample_crlf.mdi", 13, 12, 10.26f, 1120},
                      FixtureCase{"MacDiff", 12, "text_sample.dif", nullptr, 4, 2, 10.1f, 0x1234},
                      FixtureCase{"Xda", 14, "text_25_values.xda", nullptr, 25, 24, 10.48f, 340}),
    CaseName{});

}  // namespace
}  // namespace oreval
