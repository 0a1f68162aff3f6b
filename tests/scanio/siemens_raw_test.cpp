// The SIEMENS DIFFRAC-AT raw reader: real files of all three generations, signatures, damaged headers.
#include "scanio/siemens_raw.h"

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

// Checks ReadSiemensRaw on real files, on byte images built in memory, and through the load
// command. Most tests pass the bytes through testing::ReadInto, which takes a Workspace and a
// ScriptedPlatform, and then check both the scan and the messages the platform recorded. The
// refusal tests preset the scan with sentinel values first, so that a reader which wrote anything
// before rejecting the input would be caught. FirstGeneration and ThirdGeneration build valid
// images, and the damaged cases are made by passing them bad values.
struct TRealFile {
  const char* Path;
  int Count;
  int LastAngleIndex;  // relative to Count: the first generation's end lies one step beyond its last point
};

class SiemensRealFile : public ::testing::TestWithParam<TRealFile> {};

TEST_P(SiemensRealFile, ReadsTheReferencePoints) {
  const std::string path = testing::SharedScanPath(GetParam().Path);
  // The real files may be absent, so the test skips instead of failing.
  if (path.empty()) GTEST_SKIP() << "shared scans not present";
  const auto reference = ReferencePoints(path + ".xylib.tsv");
  Workspace ws;
  // Without the sentinel the zero checks behind the last point would prove nothing, since a fresh
  // buffer could hold zeros already.
  FillWithSentinel(ws.Scan);
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadSiemensRaw, ReadBytes(path), ws, platform));
  EXPECT_TRUE(platform.Messages.empty());
  ASSERT_EQ(ws.Scan.Count, GetParam().Count);
  // This must stop the test on a mismatch, because the loop indexes the reference by the scan's
  // count.
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(ws.Scan.Count));
  for (int i = 0; i < ws.Scan.Count; ++i) {
    ASSERT_NEAR(ws.Scan.Angles[i], reference[i].first, 1e-4) << "point " << i;
    ASSERT_EQ(ws.Scan.Intensities[i], reference[i].second) << "point " << i;
  }
  // Nothing beyond the declared data, and nothing of the previous contents.
  EXPECT_EQ(ws.Scan.Intensities[ws.Scan.Count], 0.0f);
  EXPECT_EQ(ws.Scan.Angles[ws.Scan.Count], 0.0f);
  // An index of 0 adds one step to the last point's angle, and -1 adds nothing, so LastAngle must
  // then be the last point itself.
  EXPECT_NEAR(ws.Scan.LastAngle,
              ws.Scan.Angles[ws.Scan.Count - 1] + static_cast<float>(GetParam().LastAngleIndex + 1) * ws.Scan.Step,
              1e-4);
  EXPECT_EQ(ws.State.DispYMax, 5000.0f);
}

INSTANTIATE_TEST_SUITE_P(Generations, SiemensRealFile,
                         ::testing::Values(TRealFile{"raw_gen1_RAW/sample2.raw", 876, 0},
                                           TRealFile{"raw_gen2_RAW2/ZINCITE_brk_raw2.raw", 7251, -1},
                                           TRealFile{"raw_gen3_RAW1.01/Cu3Au-1.raw", 3901, -1},
                                           TRealFile{"raw_gen3_RAW1.01/BT86.raw", 2374, -1},
                                           TRealFile{"raw_gen3_RAW1.01/format1.raw", 101, -1},
                                           TRealFile{"raw_gen3_RAW1.01/reductus_test2.raw", 23, -1}));

TEST(SiemensRaw, RealFilesCarryTheirWavelengths) {
  const std::string path = testing::SharedScanPath("raw_gen2_RAW2/ZINCITE_brk_raw2.raw");
  if (path.empty()) GTEST_SKIP() << "shared scans not present";
  Workspace ws;
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadSiemensRaw, ReadBytes(path), ws, platform));
  EXPECT_FLOAT_EQ(ws.Scan.Lambda1, 1.5406f);
  EXPECT_FLOAT_EQ(ws.Scan.Lambda2, 1.5443f);
  EXPECT_FLOAT_EQ(ws.Scan.Lambda2Lambda1, 0.514f);
  // The mean counts the first wavelength twice: (2 × 1.5406 + 1.5443) / 3 is about 1.54183.
  EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, (2 * 1.5406f + 1.5443f) / 3);
  EXPECT_FLOAT_EQ(ws.Scan.Step, 0.02f);
  EXPECT_FLOAT_EQ(ws.Scan.FirstAngle, 5.0f);
}

// The declared count and the number of values written are separate, so that a header can promise
// more points than the image holds. Intensities run 100, 101, 102 and so on, which lets a test
// tell from a value which entry was read.
TFileImage FirstGeneration(int32_t count, float start, float step, std::size_t values) {
  TFileImage f;
  f.Text(0, "RAW ").I32(4, count).F32(12, step).F32(24, start).F32(72, 1.5406f).F32(76, 1.5444f);
  for (std::size_t i = 0; i < values; ++i) f.F32(156 + 4 * i, static_cast<float>(100 + i));
  return f;
}

TEST(SiemensRaw, FirstGenerationEndsOneStepBeyondItsLastPoint) {
  Workspace ws;
  // The image carries no ratio, so this preset shows that the reader replaces an earlier ratio
  // with 0.5 here.
  ws.Scan.Lambda2Lambda1 = 0.3f;
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadSiemensRaw, FirstGeneration(1000, 10.0f, 0.02f, 1000).Bytes, ws, platform));
  EXPECT_EQ(ws.Scan.Count, 1000);
  // The end is 10 + 1000 × 0.02 = 30, while the last of the 1000 points lies at 10 + 999 × 0.02 =
  // 29.98.
  EXPECT_FLOAT_EQ(ws.Scan.LastAngle, 30.0f);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[999], 29.98f);
  EXPECT_EQ(ws.Scan.Lambda2Lambda1, 0.5f);
  EXPECT_EQ(ws.Scan.Intensities[999], 1099.0f);
}

// The header stores wavelengths, start and step as doubles. Data begin at 1016 plus the length of
// the supplementary block, and the intensities are 10, 20, 30 and so on.
TFileImage ThirdGeneration(const std::string& signature, int32_t count, int32_t supplement) {
  TFileImage f;
  f.Text(0, signature).F64(624, 1.5406).F64(632, 1.54439).F64(648, 0.5).I32(716, count).F64(728, 20.0);
  f.F64(888, 0.05).I32(968, supplement);
  // With a negative supplement no data are written, as the offset below converts it to an unsigned
  // type. Such an image is only meant to be refused.
  for (int i = 0; i < count && supplement >= 0; ++i)
    f.F32(1016 + static_cast<std::size_t>(supplement) + 4 * i, 10.0f * static_cast<float>(i + 1));
  return f;
}

TEST(SiemensRaw, ThirdGenerationSignatureMayGoOnAndSkipsItsSupplementaryBlock) {
  for (const std::string signature : {"RAW1.0", "RAW1.01", "RAW1.07"}) {
    Workspace ws;
    ScriptedPlatform platform;
    // A supplement of 40 puts the first value at byte 1056. A reader that started at 1016 would
    // return the block's contents instead of 10.
    ASSERT_TRUE(testing::ReadInto(&ReadSiemensRaw, ThirdGeneration(signature, 4, 40).Bytes, ws, platform)) << signature;
    EXPECT_EQ(ws.Scan.Count, 4);
    EXPECT_EQ(ws.Scan.Intensities[0], 10.0f) << signature;
    EXPECT_EQ(ws.Scan.Intensities[3], 40.0f) << signature;
    EXPECT_FLOAT_EQ(ws.Scan.LastAngle, 20.15f);
  }
}

// One input that must be refused for its signature, with the exact text the user is shown.
struct TSignatureCase {
  const char* Name;
  std::vector<uint8_t> Bytes;
  const char* Message;
};

TEST(SiemensRaw, ForeignSignaturesAreRefusedWithTheirHint) {
  const TSignatureCase cases[] = {
      {"STOE", TFileImage().Text(0, "RAW_1.06").Sized(4096), kSiemensLooksLikeStoeText},
      {"unknown third generation", ThirdGeneration("RAW1.5", 4, 0).Bytes, kSiemensInvalidText},
      {"text", TFileImage().Text(0, "10.0 200\n10.02 210\n").Bytes, kSiemensInvalidText},
      {"empty", {}, kSiemensInvalidText},
  };
  for (const auto& c : cases) {
    Workspace ws;
    FillWithSentinel(ws.Scan);
    // A count unlike the 4 points declared in the third generation image, so that an overwritten
    // count is noticed.
    ws.Scan.Count = 12;
    ScriptedPlatform platform;
    EXPECT_FALSE(testing::ReadInto(&ReadSiemensRaw, c.Bytes, ws, platform)) << c.Name;
    // An assertion, since the checks below index the first message.
    ASSERT_EQ(platform.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(platform.Messages[0].Text, c.Message) << c.Name;
    EXPECT_EQ(platform.Messages[0].Caption, "ERROR!");
    EXPECT_EQ(platform.Messages[0].Buttons, TMsgButtons::Ok);
    EXPECT_EQ(ws.Scan.Count, 12) << c.Name;
    EXPECT_EQ(ws.Scan.Intensities[0], 777.0f) << c.Name;
  }
}

TEST(SiemensRaw, DamagedHeadersAreRefusedWithoutTouchingTheScan) {
  // Data start at 256 plus rangeLength, so 60 points at the single value written at 316. A length
  // of 30000 leads past the end, and -100 leads to byte 156, inside the file but ahead of the
  // range header, which is why it has its own reason.
  auto raw2 = [](int16_t count, float step, int16_t rangeLength) {
    TFileImage f;
    f.Text(0, "RAW2").I16(256, rangeLength).I16(258, count).F32(268, step).F32(272, 5.0f);
    return f.F32(316, 1.0f).Bytes;
  };
  // Each case expects one particular reason, so a new check placed earlier in the reader can
  // change which reason an image gets.
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Reason;
  } cases[] = {
      {"negative count", raw2(-5, 0.02f, 60), kDamagedReasonCount},
      {"zero count", raw2(0, 0.02f, 60), kDamagedReasonCount},
      {"zero step", raw2(10, 0.0f, 60), kDamagedReasonStep},
      {"negative step", raw2(10, -0.02f, 60), kDamagedReasonStep},
      {"infinite step", raw2(10, INFINITY, 60), kDamagedReasonStep},
      {"NaN start", FirstGeneration(10, NAN, 0.02f, 10).Bytes, kDamagedReasonStep},
      {"range header past the end", raw2(10, 0.02f, 30000), kDamagedReasonNoPoints},
      {"negative range header", raw2(10, 0.02f, -100), kDamagedReasonDataOffset},
      {"negative supplement", ThirdGeneration("RAW1.01", 4, -8).Sized(1100), kDamagedReasonDataOffset},
      {"header cut short", TFileImage().Text(0, "RAW2").Sized(200), kDamagedReasonTruncated},
      {"first generation cut short", TFileImage().Text(0, "RAW ").Sized(60), kDamagedReasonTruncated},
      {"no data", FirstGeneration(10, 5.0f, 0.02f, 0).Bytes, kDamagedReasonNoPoints},
  };
  for (const auto& c : cases) {
    Workspace ws;
    FillWithSentinel(ws.Scan);
    ws.Scan.Count = 12;
    // Differs from the steps in the images, so a step copied before the header was fully checked
    // would show up.
    ws.Scan.Step = 0.5f;
    ScriptedPlatform platform;
    EXPECT_FALSE(testing::ReadInto(&ReadSiemensRaw, c.Bytes, ws, platform)) << c.Name;
    ASSERT_EQ(platform.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(platform.Messages[0].Text, DamagedScanText(kSiemensDamagedWhat, c.Reason)) << c.Name;
    EXPECT_EQ(ws.Scan.Count, 12) << c.Name;
    EXPECT_EQ(ws.Scan.Step, 0.5f) << c.Name;
    EXPECT_EQ(ws.Scan.Angles[0], 777.0f) << c.Name;
  }
}

TEST(SiemensRaw, ShortDataLoadWhatIsThereAndHugeCountsStopAtTheCapacity) {
  Workspace ws;
  FillWithSentinel(ws.Scan);
  ScriptedPlatform platform;
  // 40000 points declared, 3 present: three points, never padded, and both facts said.
  ASSERT_TRUE(testing::ReadInto(&ReadSiemensRaw, FirstGeneration(40000, 5.0f, 0.01f, 3).Bytes, ws, platform));
  EXPECT_EQ(ws.Scan.Count, 3);
  EXPECT_EQ(ws.Scan.Intensities[2], 102.0f);
  EXPECT_EQ(ws.Scan.Intensities[3], 0.0f);
  EXPECT_EQ(ws.Scan.Angles[3], 0.0f);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_NE(platform.Messages[0].Text.find(CutNote(kMaxScanPoints)), std::string::npos);
  EXPECT_NE(platform.Messages[0].Text.find(MissingNote(kMaxScanPoints - 3, kMaxScanPoints)), std::string::npos);

  const TReadResult full = ReadSiemensRaw(FirstGeneration(40000, 5.0f, 0.001f, 40000).Bytes, {});
  ASSERT_TRUE(full.Scan);
  EXPECT_EQ(full.Scan->Count(), kMaxScanPoints);
  EXPECT_FLOAT_EQ(full.Scan->Angles.back(), 37.766f);
  EXPECT_EQ(full.Scan->Notes, std::vector<std::string>{CutNote(kMaxScanPoints)});
}

TEST(SiemensRaw, LoadCommandSetsRangeAndData) {
  testing::TempDir dir;
  {
    const auto bytes = FirstGeneration(50, 10.0f, 0.1f, 50).Bytes;
    dir.Write("scan.raw", std::string(bytes.begin(), bytes.end()));
  }
  Workspace ws;
  ws.Scan.FileFormat = 2;
  ScriptedPlatform platform;
  LoadDroppedFile(ws, platform, dir.File("scan.raw"));
  EXPECT_EQ(ws.State.NoData, 0);
  EXPECT_EQ(ws.Scan.Count, 50);
  EXPECT_EQ(ws.Scan.Stem, "scan");
  EXPECT_FLOAT_EQ(ws.Fit.FitLow, 10.0f);
  // The fit range ends at the last point, 10 + 49 × 0.1 = 14.9, whereas the display reaches 15.0,
  // one step further.
  EXPECT_FLOAT_EQ(ws.Fit.FitHigh, 14.9f);
  EXPECT_FLOAT_EQ(ws.State.DispXMax, 15.0f);
}

}  // namespace
}  // namespace oreval
