// The readers of today's diffractometer files (XRDML, Bruker RAW4 and BRML, Rigaku RASX and RAS): the real
// instrument files, both XRDML schemas, notes, archives that are damaged, misplaced or bombs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/file_io.h"
#include "fit/fit_file.h"
#include "scanio/bruker_v4.h"
#include "scanio/format_table.h"
#include "scanio/rigaku.h"
#include "scanio/writers.h"
#include "scanio/xrdml.h"
#include "tests/scanio/binary_fixture.h"
#include "tests/scanio/read_text.h"

namespace oreval {
namespace {

using testing::ReadBytes;
using testing::ReadTextResult;

struct TRealFile {
  const char* File;
  int Code;
  // 0 stands for no known count; the test then asks for more than 100 points and nothing closer.
  int Count;
  bool Reference;  // a <file>.xylib.tsv reading exists
  // Compared with the wavelength found in the file, so a file of this table has to carry one.
  float Lambda1;
};

const TRealFile kRealFiles[] = {
    {"xrdml/XRD-918-16_10.xrdml", 15, 5027, true, 1.540598f},
    {"xrdml/HL1-2_5-90_60min.xrdml", 15, 0, false, 1.540598f},
    {"raw_v4_RAW4.00/TiO2.raw", 2, 1647, true, 1.5406f},
    {"raw_v4_RAW4.00/TwoTheta_scan_scrambled.raw", 2, 7134, false, 1.5406f},
    {"brml/TiOF.brml", 16, 2469, false, 1.5406f},
    {"rigaku_rasx/JO_KL_16_ZF_3_60deg.rasx", 17, 2851, false, 1.540593f},
    {"rigaku_ras/rigaku_nims.ras", 18, 3501, false, 1.540593f},
};

TEST(ModernFormats, RealFilesReadToTheirReferenceOrToAPlausibleScan) {
  for (const TRealFile& real : kRealFiles) {
    const std::string path = testing::SharedScanPath(real.File);
    if (path.empty()) {
      GTEST_SKIP() << "shared scans not present";
    }
    SCOPED_TRACE(real.File);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(RecognisedFormats(bytes), std::vector<int>{real.Code});
    const TReadResult read = ReadScan(real.Code, bytes);
    ASSERT_TRUE(read.Scan) << read.Error;
    const TScanData& scan = *read.Scan;
    if (real.Count) {
      EXPECT_EQ(scan.Count(), real.Count);
    }
    EXPECT_GT(scan.Count(), 100);
    EXPECT_TRUE(scan.Notes.empty()) << scan.Notes.front();
    ASSERT_TRUE(scan.Lambda1);
    EXPECT_FLOAT_EQ(*scan.Lambda1, real.Lambda1);
    for (int i = 1; i < scan.Count(); ++i) ASSERT_GT(scan.Angles[i], scan.Angles[i - 1]) << "point " << i;
    EXPECT_FLOAT_EQ(scan.FirstAngle, scan.Angles.front());
    EXPECT_FLOAT_EQ(scan.LastAngle, scan.Angles.back());
    if (!real.Reference) continue;
    const auto reference = testing::ReferencePoints(path + ".xylib.tsv");
    ASSERT_EQ(static_cast<std::size_t>(scan.Count()), reference.size());
    for (int i = 0; i < scan.Count(); ++i) {
      ASSERT_NEAR(scan.Angles[i], reference[i].first, 1e-4) << "point " << i;
      ASSERT_EQ(scan.Intensities[i], reference[i].second) << "point " << i;
    }
  }
}

TEST(ModernFormats, RasxAndRasFilesMatchTheProfileTheArchiveHolds) {
  // The RASX file's stored profile: angle, counts, attenuator factor (all 1 in this file).
  const std::string path = testing::SharedScanPath("rigaku_rasx/JO_KL_16_ZF_3_60deg.rasx");
  if (path.empty()) GTEST_SKIP() << "shared scans not present";
  const TReadResult read = ReadRasxScan(ReadBytes(path), {});
  ASSERT_TRUE(read.Scan);
  const std::vector<uint8_t> profile = ReadBytes(path + ".Profile0.txt");
  const TReadResult text = ReadRasScan(profile, {});
  EXPECT_FALSE(text.Scan) << "a profile without the RAS block lines is no RAS file";
  std::string ras =
      "*RAS_DATA_START\n*RAS_INT_START\n" + std::string(profile.begin() + 3, profile.end()) + "*RAS_INT_END\n";
  const TReadResult viaRas = ReadTextResult(&ReadRasScan, ras);
  ASSERT_TRUE(viaRas.Scan) << viaRas.Error;
  EXPECT_EQ(viaRas.Scan->Angles, read.Scan->Angles);
  EXPECT_EQ(viaRas.Scan->Intensities, read.Scan->Intensities);
  EXPECT_FLOAT_EQ(read.Scan->Angles.front(), 3.0f);
  EXPECT_FLOAT_EQ(read.Scan->Intensities.front(), 2589.0f);
}

// Puts the given content into the dataPoints of one scan and repeats that same scan as often as
// asked. The wavelengths stand once, ahead of the scans, so every document built here carries
// them.
std::string Xrdml(const std::string& dataPoints, int scans = 1) {
  std::string scan = "<scan><dataPoints>" + dataPoints + "</dataPoints></scan>";
  std::string text = R"(<?xml version="1.0"?><xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/2.0">)"
                     R"(<xrdMeasurement><usedWavelength><kAlpha1>1.5406</kAlpha1><kAlpha2>1.5444</kAlpha2>)"
                     R"(<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1></usedWavelength>)";
  for (int i = 0; i < scans; ++i) text += scan;
  return text + "</xrdMeasurement></xrdMeasurements>";
}

TEST(Xrdml, ReadsBothSchemasListedPositionsAndSaysWhatItDidNotConvert) {
  struct TCase {
    std::string DataPoints;
    int Scans;
    std::vector<float> Angles, Intensities;
    std::vector<std::string> NoteStarts;
  };
  const std::string range =
      R"(<positions axis="2Theta"><startPosition>10</startPosition><endPosition>11</endPosition></positions>)";
  const TCase cases[] = {
      {range + R"(<intensities unit="counts">1 2 3</intensities>)", 1, {10, 10.5f, 11}, {1, 2, 3}, {}},
      {range + R"(<commonCountingTime>2</commonCountingTime><counts unit="counts">4 5 6</counts>)",
       1,
       {10, 10.5f, 11},
       {4, 5, 6},
       {}},
      {R"(<positions axis="Omega"><startPosition>1</startPosition><endPosition>2</endPosition></positions>)"
       R"(<positions axis="2Theta"><listPositions>20 20.1 20.3</listPositions></positions>)"
       R"(<counts>7 8 9</counts>)",
       1,
       {20, 20.1f, 20.3f},
       {7, 8, 9},
       {}},
      {range +
           R"(<beamAttenuationFactors>1 1 5</beamAttenuationFactors><intensities unit="counts/s">1 2 3</intensities>)",
       3,
       {10, 10.5f, 11},
       {1, 2, 3},
       {"The file stores count rates", "The file stores beam attenuation", "The file holds 3 scans: the first"}},
  };
  for (const TCase& c : cases) {
    const std::string text = Xrdml(c.DataPoints, c.Scans);
    SCOPED_TRACE(text);
    EXPECT_TRUE(SniffXrdml(std::vector<uint8_t>(text.begin(), text.end())));
    const TReadResult read = ReadTextResult(&ReadXrdmlScan, text);
    ASSERT_TRUE(read.Scan) << read.Error;
    EXPECT_EQ(read.Scan->Angles, c.Angles);
    EXPECT_EQ(read.Scan->Intensities, c.Intensities);
    EXPECT_FLOAT_EQ(*read.Scan->Lambda2, 1.5444f);
    EXPECT_FLOAT_EQ(*read.Scan->Lambda2Lambda1, 0.5f);
    ASSERT_EQ(read.Scan->Notes.size(), c.NoteStarts.size());
    for (std::size_t i = 0; i < c.NoteStarts.size(); ++i) EXPECT_EQ(read.Scan->Notes[i].rfind(c.NoteStarts[i], 0), 0u);
  }
}

TEST(Xrdml, RefusesDamagedDocumentsWithTheDamagedFileMessage) {
  const std::string range =
      R"(<positions axis="2Theta"><startPosition>10</startPosition><endPosition>11</endPosition></positions>)";
  const std::string damaged[] = {
      Xrdml(range + "<counts>1 2 x</counts>"),
      Xrdml(R"(<positions axis="2Theta"><listPositions>1 2</listPositions></positions><counts>1 2 3</counts>)"),
      Xrdml("<counts>1 2 3</counts>"),
      Xrdml(range + "<counts></counts>"),
      Xrdml(range + "<counts>1 2 3</counts>").substr(0, 200),
      // Entities are not expanded: the bomb stays an error, not gigabytes.
      R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>)"
      R"(<xrdMeasurements><xrdMeasurement><scan><dataPoints>)" +
          range + "<counts>&b;</counts></dataPoints></scan></xrdMeasurement></xrdMeasurements>",
  };
  for (const std::string& text : damaged) {
    const TReadResult read = ReadTextResult(&ReadXrdmlScan, text);
    ASSERT_FALSE(read.Scan) << text;
    EXPECT_NE(read.Error.find("This XRDML file is damaged:"), std::string::npos) << read.Error;
  }
}

std::string XrdmlOfCount(int points) {
  std::string counts;
  for (int i = 0; i < points; ++i) counts += std::to_string(100 + i % 50) + " ";
  // The end angle is derived from the number of points, which keeps the step at 0.005 for any
  // size: 32767 points end at 5 + 0.005 x 32766 = 168.83.
  return Xrdml(R"(<positions axis="2Theta"><startPosition>5</startPosition><endPosition>)" +
               std::to_string(5 + 0.005 * (points - 1)) + "</endPosition></positions><counts>" + counts + "</counts>");
}

// 32767 is the largest value a signed 16-bit count can hold. A file of exactly that size must load
// without a note, while 40000 points lose the last 7233 and say so.
TEST(Capacity, ScansOf32767PointsLoadWholeAndLongerOnesAreCutWithANote) {
  const TReadResult full = ReadTextResult(&ReadXrdmlScan, XrdmlOfCount(32767));
  ASSERT_TRUE(full.Scan);
  EXPECT_EQ(full.Scan->Count(), 32767);
  EXPECT_TRUE(full.Scan->Notes.empty());
  const TReadResult cut = ReadTextResult(&ReadXrdmlScan, XrdmlOfCount(40000));
  ASSERT_TRUE(cut.Scan);
  EXPECT_EQ(cut.Scan->Count(), 32767);
  EXPECT_EQ(cut.Scan->Notes, std::vector<std::string>{CutNote(32767)});

  // The workspace, the fit file's 16-bit count and the writers take all of them.
  Workspace ws;
  testing::ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadText(&ReadXrdmlScan, ws, XrdmlOfCount(32767), &platform));
  EXPECT_EQ(ws.Scan.Count, 32767);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[32766], 5 + 0.005f * 32766);
  testing::TempDir dir;
  const std::string fit = dir.File("big.fit");
  // The scan goes through the fit file into a fresh workspace, so the count and the last intensity
  // found there can have come from the file alone.
  ASSERT_TRUE(WriteFileAtomically(fit, EncodeFitFile(ws)));
  Workspace back;
  EXPECT_EQ(LoadFitFile(back, platform, fit), TFitLoadResult::Restored);
  EXPECT_EQ(back.Scan.Count, 32767);
  EXPECT_EQ(back.Scan.Intensities[32766], ws.Scan.Intensities[32766]);
  // Goes through the whole writer table, so a writer added later is held to the same rule without
  // a change here.
  for (const TScanWriter& writer : ScanWriters()) {
    const TScanData data = ScanDataOf(ws.Scan);
    const std::vector<uint8_t> bytes = writer.Encode(data, TSettings{});
    // A layout either reads back every point or the save warns that it will not.
    if (ReadBackProblem(writer, data, bytes).empty()) {
      // The bytes are read with the format code the writer itself names, which checks the limits
      // of the writer and its reader against each other.
      EXPECT_EQ(ReadScan(writer.ReadBackFormat, bytes).Scan->Count(), 32767) << writer.Name;
    }
  }
}

TEST(Blocks, TheBlockOptionChoosesAScanRangeOrRouteAndABlockBeyondIsRefused) {
  const std::string range =
      R"(<positions axis="2Theta"><startPosition>10</startPosition><endPosition>11</endPosition></positions>)";
  const std::string xrdml = Xrdml(range + "<counts>1 2 3</counts>", 2);
  TReadOptions second;
  second.Block = 1;
  const TReadResult read = ReadTextResult(&ReadXrdmlScan, xrdml, second);
  ASSERT_TRUE(read.Scan);
  EXPECT_EQ(read.Scan->Blocks, 2);
  EXPECT_EQ(read.Scan->Notes, std::vector<std::string>{"The file holds 2 scans: number 2 was loaded."});

  const TReadResult route = ReadScan(16, ReadBytes(testing::FixturePath("modern_two_routes.brml")), second);
  ASSERT_TRUE(route.Scan) << route.Error;
  EXPECT_EQ(route.Scan->Angles, std::vector<float>{5});

  const std::string ras =
      "*RAS_DATA_START\n*RAS_INT_START\n20 5\n*RAS_INT_END\n*RAS_INT_START\n30 6\n31 7\n*RAS_INT_END\n";
  const TReadResult block = ReadTextResult(&ReadRasScan, ras, second);
  ASSERT_TRUE(block.Scan) << block.Error;
  EXPECT_EQ(block.Scan->Intensities, (std::vector<float>{6, 7}));

  TReadOptions third;
  third.Block = 2;
  for (const TReadResult& refused :
       {ReadTextResult(&ReadXrdmlScan, xrdml, third), ReadTextResult(&ReadRasScan, ras, third)}) {
    ASSERT_FALSE(refused.Scan);
    EXPECT_EQ(refused.Error, "The file holds 2 scans: there is no number 3.");
  }
  const std::string path = testing::SharedScanPath("raw_v4_RAW4.00/TiO2.raw");
  if (!path.empty()) {
    EXPECT_EQ(ReadScan(2, ReadBytes(path), second).Error, "The file holds 1 ranges: there is no number 2.");
  }
}

TEST(Ras, MultipliesTheAttenuatorColumnAndLoadsTheFirstOfSeveralScans) {
  const std::string block =
      "*RAS_HEADER_START\r\n*HW_XG_WAVE_LENGTH_ALPHA1 \"1.540593\"\r\n"
      "*HW_XG_WAVE_LENGTH_ALPHA2 \"1.544414\"\r\n*RAS_HEADER_END\r\n";
  const std::string text =
      "*RAS_DATA_START\r\n" + block + "*RAS_INT_START\r\n20.00 5 1\r\n20.01 7 10.5\r\n*RAS_INT_END\r\n" +
      "*RAS_DATA_END\r\n*RAS_DATA_START\r\n" + block + "*RAS_INT_START\r\n30 1 1\r\n*RAS_INT_END\r\n";
  EXPECT_EQ(RecognisedFormats(std::vector<uint8_t>(text.begin(), text.end())), std::vector<int>{18});
  const TReadResult read = ReadTextResult(&ReadRasScan, text);
  ASSERT_TRUE(read.Scan) << read.Error;
  EXPECT_EQ(read.Scan->Angles, (std::vector<float>{20.0f, 20.01f}));
  EXPECT_EQ(read.Scan->Intensities, (std::vector<float>{5.0f, 73.5f}));
  EXPECT_FLOAT_EQ(*read.Scan->Lambda2, 1.544414f);
  ASSERT_EQ(read.Scan->Notes.size(), 1u);
  EXPECT_EQ(read.Scan->Notes[0], "The file holds 2 scans: the first was loaded.");

  for (const std::string& bad :
       {std::string("*RAS_DATA_START\n*RAS_INT_START\n20 a\n"), std::string("*RAS_DATA_START\n"),
        std::string("*RAS_DATA_START\n*RAS_INT_START\n20 1 2 3 4\n")}) {
    const TReadResult refused = ReadTextResult(&ReadRasScan, bad);
    ASSERT_FALSE(refused.Scan) << bad;
    EXPECT_NE(refused.Error.find("This Rigaku RAS file is damaged:"), std::string::npos);
  }
}

TEST(Archives, FixturesReadAndMisplacedMembersAndBombsAreRefused) {
  const TReadResult rasx = ReadScan(17, ReadBytes(testing::FixturePath("modern_three_points.rasx")));
  ASSERT_TRUE(rasx.Scan) << rasx.Error;
  EXPECT_EQ(rasx.Scan->Intensities, (std::vector<float>{100, 2000, 300}));
  EXPECT_FLOAT_EQ(*rasx.Scan->Lambda2, 1.544414f);

  const std::vector<uint8_t> brmlBytes = ReadBytes(testing::FixturePath("modern_two_routes.brml"));
  EXPECT_EQ(RecognisedFormats(brmlBytes), std::vector<int>{16});
  const TReadResult brml = ReadScan(16, brmlBytes);
  ASSERT_TRUE(brml.Scan) << brml.Error;
  EXPECT_EQ(brml.Scan->Angles, (std::vector<float>{20.0f, 20.5f, 21.0f}));
  EXPECT_EQ(brml.Scan->Intensities, (std::vector<float>{50, 60, 70}));
  EXPECT_FLOAT_EQ(*brml.Scan->Lambda2Lambda1, 0.5f);
  EXPECT_EQ(brml.Scan->Notes, std::vector<std::string>{"The file holds 2 data routes: the first was loaded."});

  const struct {
    const char* File;
    int Code;
    const char* What;
  } refused[] = {
      {"modern_no_profile.rasx", 17, "This Rigaku RASX file is damaged:"},
      {"modern_bomb.rasx", 17, "This Rigaku RASX file is damaged:"},
      {"modern_misplaced.brml", 16, "This Bruker BRML file is damaged:"},
      {"text_20deg.dfa", 16, "This Bruker BRML file is damaged:"},
  };
  for (const auto& r : refused) {
    const TReadResult read = ReadScan(r.Code, ReadBytes(testing::FixturePath(r.File)));
    ASSERT_FALSE(read.Scan) << r.File;
    EXPECT_EQ(read.Error.rfind(r.What, 0), 0u) << read.Error;
  }
}

TEST(ModernFormats, TruncatedAndScrambledFilesAreRefusedOrReadWithoutCrashing) {
  // The fixed seed gives the same sequence in each run, so a failure can be repeated.
  std::mt19937 random(15);
  for (const TRealFile& real : kRealFiles) {
    const std::string path = testing::SharedScanPath(real.File);
    if (path.empty()) {
      GTEST_SKIP() << "shared scans not present";
    }
    const std::vector<uint8_t> whole = ReadBytes(path);
    // The cuts leave nothing, a few bytes, a part of the beginning, half of the file and all but
    // the last byte.
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{7}, std::size_t{64}, std::size_t{300}, whole.size() / 2, whole.size() - 1}) {
      // min keeps the fixed cuts inside a file that is shorter than they are.
      const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(std::min(cut, whole.size())));
      const TReadResult read = ReadScan(real.Code, part);
      // Both outcomes are accepted, since a cut text format may still hold whole points. What may
      // not happen is a successful read without any point.
      if (read.Scan) {
        EXPECT_GT(read.Scan->Count(), 0) << real.File << " cut at " << cut;
      }
      // The result does not matter; recognising must merely return on any beginning of a file.
      RecognisedFormats(part);
    }
    for (int round = 0; round < 20; ++round) {
      // Each round starts from the whole file again, so the changes of earlier rounds do not add
      // up.
      std::vector<uint8_t> scrambled = whole;
      // Up to eight bytes change: a position can be drawn twice, and a drawn value can equal the
      // old one. Nothing is therefore expected of the read below except that it returns.
      for (int k = 0; k < 8; ++k) scrambled[random() % scrambled.size()] = static_cast<uint8_t>(random());
      ReadScan(real.Code, scrambled);
    }
  }
}

}  // namespace
}  // namespace oreval
