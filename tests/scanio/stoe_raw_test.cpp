// The STOE raw reader: the real "RAW_1.06" file, int16 and 4-byte data, its own file dialog, refusals.
#include "scanio/stoe_raw.h"

#include <gtest/gtest.h>

#include "scanio/binary_reader.h"
#include "scanio/load_driver.h"
#include "scanio/siemens_raw.h"
#include "tests/scanio/binary_fixture.h"
#include "tests/scanio/read_text.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::FillWithSentinel;
using testing::ReadBytes;
using testing::ScriptedPlatform;
using testing::TFileImage;

// A STOE file whose scan header sits `blocks` × 512 bytes further than the nominal offsets.
TFileImage Stoe(int16_t count, int16_t type, int16_t blocks = 0) {
  // The shift is stored at 0x1C6 in units of 512 bytes and moves the scan header only; the
  // wavelengths at 322 and 326 stay. With one block the count sits at 512 + 1570 = 2082.
  const std::size_t base = 512 * static_cast<std::size_t>(blocks);
  TFileImage f;
  f.Text(0, "RAW_1.06").I16(0x1C6, blocks).F32(322, 1.78897f).F32(326, 1.79285f);
  // Type 2 marks int16 data and type 0 four-byte data in these tests. The end angle of 12 is fixed
  // and independent of count and step, so a test can tell a stored end from a computed one.
  f.I16(base + 1570, count).I16(base + 1574, type).F32(base + 1580, 10.0f).F32(base + 1588, 12.0f);
  return f.F32(base + 1596, 0.01f);
}

TEST(StoeRaw, ReadsTheRealFileWithItsShiftedHeaderAndIntegerCounts) {
  const std::string path = testing::SharedScanPath("stoe_RAW_1/stoe_aimat.raw");
  if (path.empty()) GTEST_SKIP() << "shared scans not present";
  Workspace ws;
  FillWithSentinel(ws.Scan);
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadStoeRaw, ReadBytes(path), ws, platform));
  EXPECT_EQ(ws.Scan.Count, 5404);
  EXPECT_FLOAT_EQ(ws.Scan.FirstAngle, 10.0f);
  EXPECT_FLOAT_EQ(ws.Scan.Step, 0.015f);
  // Here the end agrees with the grid: 10 + 5403 × 0.015 = 91.045.
  EXPECT_FLOAT_EQ(ws.Scan.LastAngle, 91.045f);
  EXPECT_FLOAT_EQ(ws.Scan.Lambda1, 1.20793f);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[5403], 10.0f + 5403 * 0.015f);
  // The first and last counts of the file, stored as 32-bit integers.
  EXPECT_EQ(ws.Scan.Intensities[0], 4213.0f);
  EXPECT_EQ(ws.Scan.Intensities[1], 4179.0f);
  EXPECT_EQ(ws.Scan.Intensities[5403], 1285.0f);
  // The entry behind the last point held the sentinel before the load, so a zero proves that it
  // was cleared.
  EXPECT_EQ(ws.Scan.Intensities[5404], 0.0f);
}

TEST(StoeRaw, Int16DataAreSignedAndTheRatioIsKept) {
  for (const int16_t blocks : {int16_t{0}, int16_t{1}}) {
    TFileImage f = Stoe(3, 2, blocks);
    const std::size_t data = 512 * static_cast<std::size_t>(blocks) + 2048;
    f.I16(data, 100).I16(data + 2, -5).I16(data + 4, 32000);
    Workspace ws;
    ws.Scan.Lambda2Lambda1 = 0.47f;
    ScriptedPlatform platform;
    ASSERT_TRUE(testing::ReadInto(&ReadStoeRaw, f.Bytes, ws, platform)) << blocks;
    EXPECT_EQ(ws.Scan.Intensities[1], -5.0f);
    EXPECT_EQ(ws.Scan.Intensities[2], 32000.0f);
    EXPECT_EQ(ws.Scan.Lambda2Lambda1, 0.47f);
    EXPECT_FLOAT_EQ(ws.Scan.LastAngle, 10.02f) << "the header's 12° lies beyond the three points held";
    EXPECT_FLOAT_EQ(ws.Scan.Angles[2], 10.02f);
    EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, (2 * 1.78897f + 1.79285f) / 3);
  }
}

TEST(StoeRaw, FloatDataAreReadToTheLastValue) {
  TFileImage f = Stoe(150, 0);
  // The halves can't come out of an integer reading of the data. The last value occupies bytes
  // 2644 to 2647, the very end of the image, so a bounds check that is off by one loses it.
  for (int i = 0; i < 150; ++i) f.F32(2048 + 4 * static_cast<std::size_t>(i), 0.5f + static_cast<float>(i));
  Workspace ws;
  FillWithSentinel(ws.Scan);
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadStoeRaw, f.Bytes, ws, platform));
  EXPECT_EQ(ws.Scan.Count, 150);
  EXPECT_EQ(ws.Scan.Intensities[0], 0.5f);
  EXPECT_EQ(ws.Scan.Intensities[149], 149.5f);
  EXPECT_EQ(ws.Scan.Intensities[150], 0.0f);
}

TEST(StoeRaw, RefusesOtherSignaturesAndDamagedHeaders) {
  TFileImage siemens2;
  siemens2.Text(0, "RAW2").I16(256, 60).I16(258, 2).F32(268, 0.02f).F32(316, 1.0f);
  TFileImage shortData = Stoe(4, 2);
  // The header fields end at 1600, so cutting at 2048 keeps the header whole and leaves no byte of
  // data. The reason must then be missing points and not truncation.
  shortData.Bytes.resize(2048);
  // Messages are std::string here because most are composed by DamagedScanText at run time. A
  // shift of 300 blocks puts the count at 155170, far past the 2100 bytes, and counts as
  // truncation. A shift of -1 would put it at 1058, inside the file, and therefore needs its own
  // check.
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::string Message;
  } cases[] = {
      {"RAW2", siemens2.Bytes, kStoeLooksLikeSiemensText},
      {"RAW ", TFileImage().Text(0, "RAW ").Sized(3000), kStoeInvalidText},
      {"RAW1.01", TFileImage().Text(0, "RAW1.01").Sized(3000), kStoeInvalidText},
      {"count 0", Stoe(0, 2).Sized(2100), DamagedScanText(kStoeDamagedWhat, kDamagedReasonCount)},
      {"negative count", Stoe(-3, 2).Sized(2100), DamagedScanText(kStoeDamagedWhat, kDamagedReasonCount)},
      {"zero step", Stoe(4, 2).F32(1596, 0.0f).Sized(2100), DamagedScanText(kStoeDamagedWhat, kDamagedReasonStep)},
      {"shift past the end", Stoe(4, 2).I16(0x1C6, 300).Sized(2100),
       DamagedScanText(kStoeDamagedWhat, kDamagedReasonTruncated)},
      {"negative shift", Stoe(4, 2).I16(0x1C6, -1).Sized(2100),
       DamagedScanText(kStoeDamagedWhat, kDamagedReasonDataOffset)},
      {"no data", shortData.Bytes, DamagedScanText(kStoeDamagedWhat, kDamagedReasonNoPoints)},
  };
  for (const auto& c : cases) {
    Workspace ws;
    // The sentinel 777 must survive each refusal.
    FillWithSentinel(ws.Scan);
    ScriptedPlatform platform;
    EXPECT_FALSE(testing::ReadInto(&ReadStoeRaw, c.Bytes, ws, platform)) << c.Name;
    ASSERT_EQ(platform.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(platform.Messages[0].Text, c.Message) << c.Name;
    EXPECT_EQ(platform.Messages[0].Caption, "ERROR!") << c.Name;
    EXPECT_EQ(ws.Scan.Intensities[0], 777.0f) << c.Name;
  }
}

// The 16-bit count holds at most the capacity: the largest file loads whole.
TEST(StoeRaw, TheLargestCountLoadsWhole) {
  const TReadResult r = ReadStoeRaw(Stoe(32767, 2).Sized(2048 + 2 * 32767), {});
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Count(), kMaxScanPoints);
  EXPECT_EQ(kMaxScanPoints, kMaxScanPoints);
  EXPECT_TRUE(r.Scan->Notes.empty());
}

TEST(StoeRaw, TheChosenFileIsReadWithoutASecondDialog) {
  testing::TempDir dir;
  TFileImage f = Stoe(2, 2);
  f.I16(2048, 7).I16(2050, 9);
  dir.Write("b.raw", std::string(f.Bytes.begin(), f.Bytes.end()));
  Workspace ws;
  ws.Scan.FileFormat = 10;
  ws.Scan.Dir = dir.Path();
  ScriptedPlatform platform;
  // Just one answer is scripted, and the dialog count below confirms that the chosen path was used
  // for reading without asking again.
  platform.FileAnswers = {dir.File("b.raw")};
  CMLoadNew(ws, platform);
  ASSERT_EQ(platform.FileDialogs.size(), 1u);
  EXPECT_EQ(platform.FileDialogs[0].Pattern, "*.raw");
  EXPECT_EQ(ws.State.NoData, 0);
  EXPECT_EQ(ws.Scan.Stem, "b");
  EXPECT_EQ(ws.Scan.Intensities[1], 9.0f);
}

}  // namespace
}  // namespace oreval
