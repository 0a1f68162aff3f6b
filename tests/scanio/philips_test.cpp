// The PHILIPS RD and UDF readers: real instrument files, the count rules, encodings, damaged input.
#include "scanio/philips.h"

#include <gtest/gtest.h>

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
    if (path.empty()) GTEST_SKIP() << "shared scans not present";
    // The reference holds about floor(v² / 100) (a whole count lower where v² / 100 is a whole number,
    // from its own rounding); this reader keeps v² / 100.
    const auto reference = ReferencePoints(path + ".xylib.tsv");
    Workspace ws;
    FillWithSentinel(ws.Scan);
    ScriptedPlatform platform;
    ASSERT_TRUE(testing::ReadInto(&ReadPhilipsRd, ReadBytes(path), ws, platform)) << name;
    ASSERT_EQ(static_cast<std::size_t>(ws.Scan.Count), reference.size()) << name;
    for (int i = 0; i < ws.Scan.Count; ++i) {
      ASSERT_NEAR(ws.Scan.Angles[i], reference[i].first, 1e-4) << name << " point " << i;
      const double excess = ws.Scan.Intensities[i] - reference[i].second;
      ASSERT_TRUE(excess >= 0 && excess <= 1) << name << " point " << i << ": " << ws.Scan.Intensities[i];
    }
    EXPECT_EQ(ws.Scan.Intensities[ws.Scan.Count], 0.0f) << name;
    EXPECT_FLOAT_EQ(ws.Scan.Lambda1, 1.5406f);
    EXPECT_EQ(ws.State.DispYMax, 5000.0f);
  }
}

TEST(PhilipsRd, CountsFromTheHeaderAndDecodesUnsignedSquares) {
  Workspace ws;
  ws.Scan.Lambda2Lambda1 = 0.45f;
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadPhilipsRd, Rd(4, 2000, 4000, {100, 65535, 7, 12}).Bytes, ws, platform));
  EXPECT_EQ(ws.Scan.Count, 501);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[500], 20.0f);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[501], 20.02f);
  EXPECT_EQ(ws.Scan.Intensities[0], 100.0f);
  EXPECT_EQ(ws.Scan.Intensities[1], static_cast<float>(65535.0 * 65535.0 / 100.0));
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[2], 0.49f);
  EXPECT_FLOAT_EQ(ws.Scan.Intensities[3], 1.44f);
  EXPECT_EQ(ws.Scan.Intensities[4], 0.0f);  // past the end of the file
  EXPECT_EQ(ws.Scan.Lambda2Lambda1, 0.45f);
  EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, (2 * 1.5406f + 1.54443f) / 3);
}

TEST(PhilipsRd, OnlyBytesTwoAndThreeAreTheSignature) {
  for (const char* signature : {"XXRD", "V3RD", "V5RD"}) {
    TFileImage f = Rd(25, 2000, 2250, {100});
    f.Text(0, signature);
    Workspace ws;
    ScriptedPlatform platform;
    EXPECT_TRUE(testing::ReadInto(&ReadPhilipsRd, f.Bytes, ws, platform)) << signature;
    EXPECT_EQ(ws.Scan.Count, 11);
  }
  Workspace ws;
  ScriptedPlatform platform;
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
      {"no data", Rd(4, 2000, 4000, {}).Sized(250), kDamagedReasonDataOffset},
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
  ASSERT_TRUE(testing::ReadInto(&ReadPhilipsRd, Rd(1, -32768, 32767, {5}).Bytes, ws, platform));
  EXPECT_EQ(ws.Scan.Count, kBinaryMaxCount);
  EXPECT_EQ(ws.Scan.Angles[kBinaryMaxCount + 1], 0.0f);
}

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
  EXPECT_EQ(platform.Messages[0].Text, kRdInvalidText);
}

std::string UdfText(const std::string& header, int values) {
  std::string text = header + "RawScan\r\n";
  for (int i = 1; i <= values; ++i) {
    text += std::to_string(100 + i);
    text += i == values ? "/\r\n" : i % 8 == 0 ? "\r\n" : ",  ";
  }
  return text;
}

std::vector<uint8_t> AsBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(PhilipsUdf, ReadsTheRealFilesWithoutTheRangesLastPoint) {
  for (const char* name : {"philips_udf/sample2.udf", "philips_udf/01H2W13.UDF"}) {
    const std::string path = testing::SharedScanPath(name);
    if (path.empty()) GTEST_SKIP() << "shared scans not present";
    const auto reference = ReferencePoints(path + ".xylib.tsv");
    Workspace ws;
    FillWithSentinel(ws.Scan);
    ScriptedPlatform platform;
    ASSERT_TRUE(testing::ReadInto(&ReadUdfScan, ReadBytes(path), ws, platform)) << name;
    // The count is (end − start) / step with no "+ 1": one short of the points the file holds.
    ASSERT_EQ(static_cast<std::size_t>(ws.Scan.Count) + 1, reference.size()) << name;
    for (int j = 1; j <= ws.Scan.Count; ++j) {
      ASSERT_NEAR(ws.Scan.Angles[j], reference[j - 1].first, 1e-4) << name << " entry " << j;
      ASSERT_EQ(ws.Scan.Intensities[j], reference[j - 1].second) << name << " entry " << j;
    }
    EXPECT_EQ(ws.Scan.Intensities[0], 0.0f);
  }
}

TEST(PhilipsUdf, FillsWholeLinesFromEntryOne) {
  const std::string header = "Title1,x ,/\r\nDataAngleRange,   5.0000,  65.0000,/\r\nScanStepSize,    0.020,/\r\n";
  Workspace ws;
  ws.Scan.Lambda1 = 1.7f;
  FillWithSentinel(ws.Scan);
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadUdfScan, AsBytes(UdfText(header, 3001)), ws, platform));
  EXPECT_EQ(ws.Scan.Count, 3000);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[1], 5.0f);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[3000], 64.98f);
  EXPECT_EQ(ws.Scan.Intensities[1], 101.0f);
  EXPECT_EQ(ws.Scan.Intensities[3000], 3100.0f);
  EXPECT_EQ(ws.Scan.Intensities[3001], 0.0f);
  EXPECT_EQ(ws.Scan.Lambda1, 1.7f);

  // A count of 10 reads two whole lines: entries 1 to 16.
  const std::string shortHeader = "DataAngleRange, 10.0, 12.5,\nScanStepSize, 0.25,\n";
  Workspace small;
  FillWithSentinel(small.Scan);
  ASSERT_TRUE(testing::ReadInto(&ReadUdfScan, AsBytes(UdfText(shortHeader, 20)), small, platform));
  EXPECT_EQ(small.Scan.Count, 10);
  EXPECT_EQ(small.Scan.Intensities[16], 116.0f);
  EXPECT_FLOAT_EQ(small.Scan.Angles[16], 13.75f);
  EXPECT_EQ(small.Scan.Intensities[17], 0.0f);
  EXPECT_EQ(small.Scan.Angles[17], 0.0f);
}

TEST(PhilipsUdf, MissingKeysKeepThePreviousValuesAndBrokenHeadersAreRefused) {
  Workspace ws;
  ws.Scan.FirstAngle = 20.0f;
  ws.Scan.LastAngle = 20.625f;
  ScriptedPlatform platform;
  // "DataAngleRange" without its commas keeps the previous range; the step comes from the file.
  ASSERT_TRUE(testing::ReadInto(&ReadUdfScan, AsBytes(UdfText("DataAngleRange\nScanStepSize, 0.125,\n", 8)), ws, platform));
  EXPECT_EQ(ws.Scan.Count, 5);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[1], 20.0f);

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
    Workspace w;
    FillWithSentinel(w.Scan);
    ScriptedPlatform p;
    EXPECT_FALSE(testing::ReadInto(&ReadUdfScan, AsBytes(c.Text), w, p)) << c.Name;
    ASSERT_EQ(p.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(p.Messages[0].Text, c.Message) << c.Name;
    EXPECT_EQ(w.Scan.Intensities[1], 777.0f) << c.Name;
  }
}

TEST(PhilipsUdf, HugeRangesStopAtTheCapacity) {
  Workspace ws;
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadUdfScan, AsBytes(UdfText("DataAngleRange, 0, 1000,\nScanStepSize, 0.001,\n", 3)), ws, platform));
  EXPECT_EQ(ws.Scan.Count, kUdfMaxCount);
  EXPECT_EQ(ws.Scan.Intensities[3], 103.0f);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[15000], 14.999f);
  EXPECT_EQ(ws.Scan.Angles[15001], 0.0f);
}

}  // namespace
}  // namespace oreval
