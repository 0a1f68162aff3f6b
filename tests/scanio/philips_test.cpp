// The PHILIPS RD and UDF readers: real instrument files, the count rules, encodings, damaged input.
#include "scanio/philips.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scanio/binary_reader.h"
#include "scanio/load_driver.h"
#include "tests/scanio/binary_fixture.h"
#include "tests/scanio/read_text.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::FillWithSentinel;
using testing::ReadBytes;
using testing::ReferencePoints;
using testing::ScriptedPlatform;
using testing::TFileImage;

// Checks ReadPhilipsRd and ReadUdfScan against instrument files with reference points and against
// small inputs built in memory by Rd and UdfText. Tests of the committed outcome go through
// ReadInto, which turns a refusal into a platform message and copies an accepted scan into the
// Workspace. Tests of notes or of the exact refusal call the reader directly and look at its
// TReadResult. Rd takes step, start and end in units of 0.005°, so 4, 2000, 2012 means 10.00° to
// 10.06° by 0.02°. It pads to 252 bytes, so an empty value list still leaves room for one value.
TFileImage Rd(int16_t stepUnits, int16_t startUnits, int16_t endUnits, const std::vector<uint16_t>& values) {
  TFileImage f;
  f.Text(0, "V3RD").F64(94, 1.5406).F64(102, 1.54443).I16(128, stepUnits).I16(130, startUnits).I16(132, endUnits);
  for (std::size_t i = 0; i < values.size(); ++i) f.U16(250 + 2 * i, values[i]);
  f.Bytes.resize(std::max<std::size_t>(250 + 2 * values.size(), 252));
  return f;
}

TEST(PhilipsRd, ReadsTheRealFilesWithinOneCountOfTheInstrumentsReading) {
  for (const char* name : {"philips_rd_V3RD/Sample2.rd", "philips_rd_V3RD/SAMPLE1.RD"}) {
    const std::string path = testing::SharedScanPath(name);
    // The skip returns from the whole test, so one absent file also leaves the later names
    // unchecked.
    if (path.empty()) GTEST_SKIP() << "shared scans not present";
    // The reference holds about floor(v² / 100) (a whole count lower where v² / 100 is a whole number,
    // from its own rounding); this reader keeps v² / 100.
    const auto reference = ReferencePoints(path + ".xylib.tsv");
    Workspace ws;
    // The sentinel makes leftovers visible: a slot that the load should have written but didn't
    // still holds the filler instead of a plausible zero.
    FillWithSentinel(ws.Scan);
    ScriptedPlatform platform;
    ASSERT_TRUE(testing::ReadInto(&ReadPhilipsRd, ReadBytes(path), ws, platform)) << name;
    // Must be fatal, because the loop below indexes the reference by the scan's count.
    ASSERT_EQ(static_cast<std::size_t>(ws.Scan.Count), reference.size()) << name;
    for (int i = 0; i < ws.Scan.Count; ++i) {
      ASSERT_NEAR(ws.Scan.Angles[i], reference[i].first, 1e-4) << name << " point " << i;
      // With v = 12 the reader keeps 1.44 against a reference of 1, an excess of 0.44; with v = 20
      // it keeps 4 against 3, the full 1 that is still allowed.
      const double excess = ws.Scan.Intensities[i] - reference[i].second;
      ASSERT_TRUE(excess >= 0 && excess <= 1) << name << " point " << i << ": " << ws.Scan.Intensities[i];
    }
    // The slot just past the last point must be cleared by the load, since it held the sentinel
    // before.
    EXPECT_EQ(ws.Scan.Intensities[ws.Scan.Count], 0.0f) << name;
    EXPECT_FLOAT_EQ(ws.Scan.Lambda1, 1.5406f);
    EXPECT_EQ(ws.State.DispYMax, 5000.0f);
  }
}

// The count is (2012 - 2000) / 4 + 1 = 4, both ends included. 65535 is the value that tells
// unsigned from signed: read as int16 it would be -1 and square to 0.01.
TEST(PhilipsRd, CountsFromTheHeaderAndDecodesUnsignedSquares) {
  Workspace ws;
  ws.Scan.Lambda2Lambda1 = 0.45f;
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadPhilipsRd, Rd(4, 2000, 2012, {100, 65535, 7, 12}).Bytes, ws, platform));
  EXPECT_EQ(ws.Scan.Count, 4);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[3], 10.06f);
  EXPECT_EQ(ws.Scan.Intensities[0], 100.0f);
  EXPECT_EQ(ws.Scan.Intensities[1], static_cast<float>(65535.0 * 65535.0 / 100.0));
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[2], 0.49f);
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[3], 1.44f);
  // The ratio set before the load must survive it, while the mean wavelength is worked out anew
  // from the two in the header, the first weighted double.
  EXPECT_EQ(ws.Scan.Lambda2Lambda1, 0.45f);
  EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, (2 * 1.5406f + 1.54443f) / 3);
  EXPECT_TRUE(platform.Messages.empty());
}

// The header promises (4000 - 2000) / 4 + 1 = 501 points but only two values follow, so 499 are
// reported missing and the scan is still accepted.
TEST(PhilipsRd, AShortFileLoadsTheValuesItHoldsAndSaysHowManyAreMissing) {
  const TReadResult r = ReadPhilipsRd(Rd(4, 2000, 4000, {100, 400}).Bytes, {});
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Count(), 2);
  EXPECT_EQ(r.Scan->Notes, std::vector<std::string>{MissingNote(499, 501)});
}

// Converted files carry exact float64 angles beside 16-bit fields truncated to 0.005° units.
TEST(PhilipsRd, Float64AnglesWinWhenTheyAgreeWithTheUnitFieldsWithinOneUnit) {
  // FirstPoint and SecondPoint show which set of fields won. Start unit 997 is 4.985°, so a first
  // point of 4.99 comes from the float64 fields and 4.985 from the 16-bit ones.
  const struct {
    const char* Name;
    double Step, First, Last;
    float FirstPoint, SecondPoint;
    int Count;
  } cases[] = {
      {"start 0.005 low in units", 0.02, 4.99, 5.05, 4.99f, 5.01f, 4},
      {"step off the unit grid", 0.0387, 10.0, 10.1161, 10.0f, 10.0387f, 4},
      {"far from the units", 0.02, 6.0, 6.06, 4.985f, 5.005f, 5},
      {"not finite", 0.02, std::nan(""), 5.05, 4.985f, 5.005f, 4},
      {"zero step", 0.0, 4.99, 5.05, 4.985f, 5.005f, 4},
  };
  for (const auto& c : cases) {
    // Truncation mimics the converted files: 0.0387° is 7.74 units and is stored as 7, which alone
    // would put the second point at 10.035 instead of 10.0387.
    TFileImage f = Rd(static_cast<int16_t>(std::trunc(c.Step * 200)), 997,
                      static_cast<int16_t>(std::trunc(c.Last * 200)), {100, 200, 300, 400, 500});
    // This case starts at 10°, so the default start of 997 units would disagree with its float64
    // start and the fallback would be tested instead.
    if (std::string(c.Name) == "step off the unit grid") f.I16(130, 2000).I16(132, 2023);
    // Only the float64 step is meant to be zero. The truncated unit step would be zero as well,
    // and then there would be nothing valid to fall back on.
    if (std::string(c.Name) == "zero step") f.I16(128, 4);
    f.F64(214, c.Step).F64(222, c.First).F64(230, c.Last);
    const TReadResult r = ReadPhilipsRd(f.Bytes, {});
    ASSERT_TRUE(r.Scan) << c.Name;
    EXPECT_FLOAT_EQ(r.Scan->Angles[0], c.FirstPoint) << c.Name;
    EXPECT_FLOAT_EQ(r.Scan->Angles[1], c.SecondPoint) << c.Name;
    // In the "far from the units" case the range runs from unit 997 to about 1212 in steps of 4,
    // far more points than the file holds, so the count is the five stored values.
    EXPECT_EQ(r.Scan->Count(), c.Count) << c.Name;
  }
}

TEST(PhilipsRd, OnlyBytesTwoAndThreeAreTheSignature) {
  for (const char* signature : {"XXRD", "V3RD", "V5RD"}) {
    TFileImage f = Rd(25, 2000, 2250, std::vector<uint16_t>(11, 100));
    f.Text(0, signature);
    Workspace ws;
    ScriptedPlatform platform;
    EXPECT_TRUE(testing::ReadInto(&ReadPhilipsRd, f.Bytes, ws, platform)) << signature;
    EXPECT_EQ(ws.Scan.Count, 11);
  }
  Workspace ws;
  ScriptedPlatform platform;
  // 600 bytes is ample for a header, so the refusal can only come from the signature.
  EXPECT_FALSE(testing::ReadInto(&ReadPhilipsRd, TFileImage().Text(0, "V3RX").Sized(600), ws, platform));
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, kRdInvalidText);
  EXPECT_EQ(platform.Messages[0].Caption, "ERROR!");
}

TEST(PhilipsRd, DamagedHeadersAreRefusedAndHugeCountsStopAtTheCapacity) {
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Reason;
  } cases[] = {
      {"zero step", Rd(0, 2000, 4000, {1}).Bytes, kDamagedReasonStep},
      {"negative step", Rd(-4, 2000, 4000, {1}).Bytes, kDamagedReasonStep},
      {"end before start", Rd(4, 4000, 2000, {1}).Bytes, kDamagedReasonCount},
      {"header cut short", Rd(4, 2000, 4000, {}).Sized(131), kDamagedReasonTruncated},
      {"no data", Rd(4, 2000, 4000, {}).Sized(250), kDamagedReasonNoPoints},
  };
  for (const auto& c : cases) {
    Workspace ws;
    FillWithSentinel(ws.Scan);
    ws.Scan.Step = 0.5f;
    ScriptedPlatform platform;
    EXPECT_FALSE(testing::ReadInto(&ReadPhilipsRd, c.Bytes, ws, platform)) << c.Name;
    ASSERT_EQ(platform.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(platform.Messages[0].Text, DamagedScanText(kRdDamagedWhat, c.Reason)) << c.Name;
    EXPECT_EQ(ws.Scan.Step, 0.5f) << c.Name;
    EXPECT_EQ(ws.Scan.Angles[0], 777.0f) << c.Name;
  }
  Workspace ws;
  ScriptedPlatform platform;
  ASSERT_TRUE(
      testing::ReadInto(&ReadPhilipsRd, Rd(1, -32768, 32767, std::vector<uint16_t>(40000, 5)).Bytes, ws, platform));
  EXPECT_EQ(ws.Scan.Count, kMaxScanPoints);
  EXPECT_EQ(ws.Scan.Angles[kMaxScanPoints], 0.0f);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_NE(platform.Messages[0].Text.find(CutNote(kMaxScanPoints)), std::string::npos);
}

// The text has "RD" at offset 7 but not at bytes two and three, so the reader refuses it. Unlike
// ReadInto, the load command puts the file's name in the message and marks the workspace as having
// no data.
TEST(PhilipsRd, RejectedFileLeavesNoDataThroughTheLoadCommand) {
  testing::TempDir dir;
  dir.Write("bad.rd", "not an RD file at all");
  Workspace ws;
  ws.Scan.FileFormat = 9;
  ScriptedPlatform platform;
  LoadDroppedFile(ws, platform, dir.File("bad.rd"));
  EXPECT_EQ(ws.State.NoData, 1);
  EXPECT_EQ(ws.Fit.NoRange, 1);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, RefusedLoadText(dir.File("bad.rd"), kRdInvalidText));
}

// Values run from 101 upwards, eight to a line. The last one is tested first, so it ends in "/"
// even when it also fills a line; with zero values nothing follows the RawScan line.
std::string UdfText(const std::string& header, int values) {
  std::string text = header + "RawScan\r\n";
  for (int i = 1; i <= values; ++i) {
    text += std::to_string(100 + i);
    text += i == values ? "/\r\n" : i % 8 == 0 ? "\r\n" : ",  ";
  }
  return text;
}

std::vector<uint8_t> AsBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(PhilipsUdf, ReadsEveryPointOfTheRealFiles) {
  for (const char* name : {"philips_udf/sample2.udf", "philips_udf/01H2W13.UDF"}) {
    const std::string path = testing::SharedScanPath(name);
    if (path.empty()) GTEST_SKIP() << "shared scans not present";
    const auto reference = ReferencePoints(path + ".xylib.tsv");
    Workspace ws;
    FillWithSentinel(ws.Scan);
    ScriptedPlatform platform;
    ASSERT_TRUE(testing::ReadInto(&ReadUdfScan, ReadBytes(path), ws, platform)) << name;
    // Both ends of the range are points: 876 for 5° to 40° in steps of 0.04°.
    ASSERT_EQ(static_cast<std::size_t>(ws.Scan.Count), reference.size()) << name;
    for (int j = 0; j < ws.Scan.Count; ++j) {
      ASSERT_NEAR(ws.Scan.Angles[j], reference[j].first, 1e-4) << name << " point " << j;
      // Exact equality, unlike the RD test: these counts are stored as plain numbers and not as
      // scaled roots.
      ASSERT_EQ(ws.Scan.Intensities[j], reference[j].second) << name << " point " << j;
    }
    EXPECT_EQ(ws.Scan.Intensities[ws.Scan.Count], 0.0f);
    EXPECT_TRUE(platform.Messages.empty()) << name;
  }
}

// 60° in steps of 0.02° gives 3000 intervals and so 3001 points; value i + 101 at index i shows
// that none is skipped or read twice.
TEST(PhilipsUdf, CountsBothEndsOfTheRange) {
  const std::string header = "Title1,x ,/\r\nDataAngleRange,   5.0000,  65.0000,/\r\nScanStepSize,    0.020,/\r\n";
  const TReadResult r = ReadUdfScan(AsBytes(UdfText(header, 3001)), {});
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Count(), 3001);
  EXPECT_FLOAT_EQ(r.Scan->Angles[0], 5.0f);
  EXPECT_FLOAT_EQ(r.Scan->Angles[3000], 65.0f);
  EXPECT_EQ(r.Scan->Intensities[0], 101.0f);
  EXPECT_EQ(r.Scan->Intensities[3000], 3101.0f);
  EXPECT_FALSE(r.Scan->Lambda1) << "the wavelengths stay";
  EXPECT_TRUE(r.Scan->Notes.empty());
}

TEST(PhilipsUdf, AFileCutShortLoadsWhatItHoldsOrIsRefusedWhenItHoldsNothing) {
  const std::string header = "DataAngleRange, 10.0, 12.5,\nScanStepSize, 0.25,\n";
  std::string cut = UdfText(header, 11);
  cut.resize(cut.size() - 20);  // inside the second line, without the closing "/"
  const TReadResult r = ReadUdfScan(AsBytes(cut), {});
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Intensities, (std::vector<float>{101, 102, 103, 104, 105, 106, 107, 108}));
  EXPECT_EQ(r.Scan->Notes, std::vector<std::string>{MissingNote(3, 11)});

  const TReadResult none = ReadUdfScan(AsBytes(header + "RawScan\n"), {});
  ASSERT_FALSE(none.Scan);
  EXPECT_EQ(none.Error, DamagedScanText(kUdfDamagedWhat, kDamagedReasonNoPoints));
}

TEST(PhilipsUdf, MissingKeysTakeTheGivenValuesAndBrokenHeadersAreRefused) {
  // "DataAngleRange" without its commas keeps the given range; the step comes from the file.
  const TReadResult r = ReadUdfScan(AsBytes(UdfText("DataAngleRange\nScanStepSize, 0.125,\n", 8)), {20.0f, 20.625f, 1});
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Count(), 6);
  EXPECT_FLOAT_EQ(r.Scan->Angles[0], 20.0f);

  const struct {
    const char* Name;
    std::string Text;
    std::string Message;
  } cases[] = {
      {"no RawScan line", "DataAngleRange, 5, 6,\nScanStepSize, 0.1,\n1, 2, 3", kUdfInvalidText},
      {"empty", "", kUdfInvalidText},
      {"zero step", UdfText("DataAngleRange, 5, 6,\nScanStepSize, 0,\n", 8),
       DamagedScanText(kUdfDamagedWhat, kDamagedReasonStep)},
      {"end before start", UdfText("DataAngleRange, 6, 5,\nScanStepSize, 0.1,\n", 8),
       DamagedScanText(kUdfDamagedWhat, kDamagedReasonCount)},
      {"infinite end", UdfText("DataAngleRange, 5, 1e300,\nScanStepSize, 0.1,\n", 8),
       DamagedScanText(kUdfDamagedWhat, kDamagedReasonStep)},
  };
  for (const auto& c : cases) {
    const TReadResult refused = ReadUdfScan(AsBytes(c.Text), {});
    EXPECT_FALSE(refused.Scan) << c.Name;
    EXPECT_EQ(refused.Error, c.Message) << c.Name;
  }
}

TEST(PhilipsUdf, HugeRangesStopAtTheCapacityAndSaySo) {
  const TReadResult r = ReadUdfScan(AsBytes(UdfText("DataAngleRange, 0, 1000,\nScanStepSize, 0.001,\n", 33000)), {});
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Count(), kMaxScanPoints);
  EXPECT_FLOAT_EQ(r.Scan->Angles[32766], 32.766f);
  EXPECT_EQ(r.Scan->Notes, std::vector<std::string>{CutNote(kMaxScanPoints)});
}

}  // namespace
}  // namespace oreval
