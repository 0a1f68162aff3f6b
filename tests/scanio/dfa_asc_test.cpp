// DFA and ASC readers: header fields, step rules, stop conditions and the ASC count.
#include "scanio/dfa_asc.h"

#include <gtest/gtest.h>

#include <string>

#include "core/arith_fault.h"
#include "scanio/load_driver.h"
#include "scanio/text_formats.h"
#include "tests/scanio/read_text.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ReadText;

using testing::ScriptedPlatform;

constexpr const char* kDfaHeader = "20\n21\n1.5418\nx\n800\n-\n-\n-\n";

TEST(DfaReader, HeaderFieldsAndFloatAccumulatedAngles) {
  Workspace ws;
  ws.Scan.Intensities[3] = -3;
  ASSERT_TRUE(ReadText(&ReadDfaScan, ws, std::string(kDfaHeader) + "10\n20\n30\n"));
  const TScan& s = ws.Scan;
  EXPECT_EQ(s.Count, 3);
  EXPECT_FLOAT_EQ(s.FirstAngle, 20.0f);
  EXPECT_FLOAT_EQ(s.LastAngle, s.Angles[2]) << "the header's 21° lies beyond the three points the file holds";
  EXPECT_FLOAT_EQ(s.LambdaMean, 1.5418f);
  EXPECT_FLOAT_EQ(ws.State.DispYMax, 800.0f);
  EXPECT_EQ(s.Lambda1, 1.540562f);
  EXPECT_EQ(s.Lambda2, 1.54439f);
  EXPECT_EQ(s.Lambda2Lambda1, 0.5f);
  EXPECT_EQ(s.Step, 0.01f);
  // The first point lies one step after the start.
  EXPECT_EQ(s.Angles[0], 20.01f);
  EXPECT_EQ(s.Angles[1], 20.02f);
  EXPECT_EQ(s.Angles[2], 20.03f);
  EXPECT_EQ(s.Intensities[0], 10);
  EXPECT_EQ(s.Intensities[2], 30);
  EXPECT_EQ(s.Intensities[3], 0) << "nothing of the previous scan stays";
}

// Long scans keep the file's grid: every angle is the start plus its steps, not a float sum that drifts by
// 2–3e-4° after a few thousand points.
TEST(GridReaders, EveryAngleOfALongScanLiesOnTheFilesGrid) {
  struct TCase {
    const char* Name;
    TScanReader Reader;
    std::string Header;
    double First, Step;
  };
  const TCase cases[] = {
      {"DFA", &ReadDfaScan, "10\n60\n1.54\n0\n100\n0\n0\n0\n", 10, 0.01},
      {"TRU", &ReadTruScan, "1\n2\n3\n4\n5\n6\n7\n12.5\n62.5\n0.01\n11\n12\n13\n", 12.5, 0.01},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = c.Header;
    for (int i = 0; i < 5000; ++i) text += "0.5\n";
    Workspace ws;
    ASSERT_TRUE(ReadText(c.Reader, ws, text));
    ASSERT_EQ(ws.Scan.Count, 5000);
    for (int i = 0; i < 5000; i += 7) ASSERT_NEAR(ws.Scan.Angles[i], c.First + (i + 1) * c.Step, 1e-5) << "point " << i;
    EXPECT_NEAR(ws.Scan.Angles[4999], c.First + 5000 * c.Step, 1e-5);
  }
}

// The reader by itself accepts a scan of zero points, as the next test shows. The refusal
// therefore has to be tested through ReadScanFile, which turns the empty scan into the message and
// sets NoData.
TEST(DfaReader, HeaderOnlyIsRefusedAsHoldingNoPoints) {
  const testing::TempDir dir;
  dir.Write("h.dfa", kDfaHeader);
  Workspace ws;
  ScriptedPlatform platform;
  ws.Scan.FileFormat = 1;
  ws.Scan.DialogName = dir.File("h.dfa");
  EXPECT_FALSE(ReadScanFile(ws, platform));
  EXPECT_EQ(ws.Scan.Count, 0);
  EXPECT_EQ(ws.State.NoData, 1);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text,
            dir.File("h.dfa") + "\nThis DFA file holds no scan points!\nTry another, please!");
}

TEST(DfaReader, MissingHeaderLinesGiveZeros) {
  // The text ends after the first header line. The lines that are not there count as zeros instead
  // of making the read fail.
  const TReadResult r = testing::ReadTextResult(&ReadDfaScan, "12.5\n");
  ASSERT_TRUE(r.Scan);
  EXPECT_FLOAT_EQ(r.Scan->FirstAngle, 12.5f);
  EXPECT_EQ(r.Scan->LambdaMean, 0.0f);
  EXPECT_EQ(r.Scan->DispYMax, 0.0f);
  EXPECT_EQ(r.Scan->Count(), 0);
}

TEST(DfaReader, ALineLongerThanTheBufferGoesOnAsTheNextLine) {
  // 38 characters fit; the rest of the line is read as one more intensity.
  Workspace ws;
  // The 37 blanks and the "1" fill the 38 characters, so "25" is left for the next read. Two lines
  // of text thus give the three intensities 1, 25 and 7.
  ASSERT_TRUE(ReadText(&ReadDfaScan, ws, std::string(kDfaHeader) + std::string(37, ' ') + "1" + "25\n7\n"));
  EXPECT_EQ(ws.Scan.Count, 3);
  EXPECT_EQ(ws.Scan.Intensities[0], 1);
  EXPECT_EQ(ws.Scan.Intensities[1], 25);
  EXPECT_EQ(ws.Scan.Intensities[2], 7);
}

TEST(DfaReader, StopsAtTheCapacityAndSaysSo) {
  std::string text = kDfaHeader;
  for (int i = 0; i < 33000; ++i) text += "5\n";
  const TReadResult r = testing::ReadTextResult(&ReadDfaScan, text);
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Count(), 32767);
  EXPECT_EQ(r.Scan->Notes, std::vector<std::string>{CutNote(32767)});
}

// Ten 7-character fields per line.
std::string AscData(int values, int stopAt = -1) {
  std::string text;
  for (int v = 1; v <= values; ++v) {
    char field[16];
    // Value v is written as 100 * v, so intensity i must read back as 100 * (i + 1). The value
    // numbered stopAt becomes the -1 terminator instead.
    std::snprintf(field, sizeof field, "%7d", v == stopAt ? -1 : 100 * v);
    text += field;
    // A last line of fewer than ten fields is closed too: 25 values give lines of 10, 10 and 5.
    if (v % 10 == 0 || v == values) text += "\n";
  }
  return text;
}

// (20 - 10) / 0.5 = 20 points, at 10.0 to 19.5. The end angle 20.0 would be a 21st point and is
// left out, so the last five of the 25 values in the text stay unread.
TEST(AscReader, CountIsTruncatedRangeOverStepWithoutTheEndPoint) {
  Workspace ws;
  ws.Scan.Intensities[20] = -3;
  // The ASC text has no wavelength, so this value must survive the load.
  ws.Scan.Lambda1 = 2;
  ASSERT_TRUE(ReadText(&ReadAscScan, ws, "title\nx\n  10.0   20.0 0.5 trailing words\n" + AscData(25)));
  const TScan& s = ws.Scan;
  EXPECT_EQ(s.Count, 20);
  EXPECT_FLOAT_EQ(s.FirstAngle, 10);
  EXPECT_FLOAT_EQ(s.LastAngle, 20);
  EXPECT_FLOAT_EQ(s.Step, 0.5f);
  EXPECT_FLOAT_EQ(s.Angles[0], 10.0f);
  EXPECT_FLOAT_EQ(s.Angles[19], 19.5f);
  EXPECT_EQ(s.Intensities[0], 100);
  EXPECT_EQ(s.Intensities[19], 2000);
  EXPECT_EQ(s.Intensities[20], 0) << "nothing beyond Count";
  EXPECT_EQ(s.Lambda1, 2) << "the wavelengths stay";
}

TEST(AscReader, ANegativeValueEndsTheDataAndTheCount) {
  // The fifth value is the terminator, so four points remain of the 20 the header announces. A
  // terminator is a regular end of the data, hence no note about missing values.
  const TReadResult r = testing::ReadTextResult(&ReadAscScan, "t\nt\n10.0 20.0 0.5\n" + AscData(20, 5));
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Intensities, (std::vector<float>{100, 200, 300, 400})) << "the terminator is no point";
  EXPECT_TRUE(r.Scan->Notes.empty());
}

struct AscHeaderCase {
  const char* Name;
  const char* Line3;
  // What the header line yields by itself, before the number of values in the data limits it.
  int Count;
};

class AscHeaders : public ::testing::TestWithParam<AscHeaderCase> {};

TEST_P(AscHeaders, GiveTheCount) {
  const TReadResult r =
      testing::ReadTextResult(&ReadAscScan, std::string("t\nt\n") + GetParam().Line3 + "\n" + AscData(40));
  ASSERT_TRUE(r.Scan);
  // The data part holds 40 values, so a larger header count is compared as 40.
  EXPECT_EQ(r.Scan->Count(), std::min(GetParam().Count, 40)) << "never more than the file holds";
}

// With all blanks separating, the tokens are 10, 15 and a step of 20, and 5 / 20 truncates to 0.
// For Truncated, 9.99 / 0.5 = 19.98 gives 19. An end below the start makes the quotient -20, which
// counts as no points and is no error.
INSTANTIATE_TEST_SUITE_P(Cases, AscHeaders,
                         ::testing::Values(
                             // A tab does not separate: "10.0\t15.0" is one token, so the end is 20 and the step 0.5.
                             AscHeaderCase{"TabIsPartOfAToken", "10.0\t15.0 20.0 0.5", 20},
                             AscHeaderCase{"BlanksSeparate", "10.0 15.0 20.0 0.5", 0},
                             AscHeaderCase{"CrLfHeader", "10.0 20.0 0.5\r", 20},
                             AscHeaderCase{"Truncated", "10.0 19.99 0.5", 19},
                             AscHeaderCase{"EndBelowStartReadsNothing", "20.0 10.0 0.5", 0},
                             AscHeaderCase{"CappedAt14998", "0 100000 1", 14998}),
                         CaseName{});

TEST(AscReader, ShortDataLoadWhatTheFileHoldsAndSayHowManyAreMissing) {
  // The header asks for 20 points and three are there, so the note names 17 of 20. The angles
  // still follow the header: 10 + 2 x 0.5 = 11.
  const TReadResult r = testing::ReadTextResult(&ReadAscScan, "t\nt\n10.0 20.0 0.5\n    100    200    300\n");
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Intensities, (std::vector<float>{100, 200, 300}));
  EXPECT_FLOAT_EQ(r.Scan->Angles[2], 11.0f);
  EXPECT_EQ(r.Scan->Notes, std::vector<std::string>{MissingNote(17, 20)});
}

TEST(AscReader, AFieldFullOfDigitsRunsIntoTheNext) {
  Workspace ws;
  // The header gives (2 - 0) / 1 = 2 points. The first number starts at character 0 and is read on
  // past its seven characters up to the blank, while the second field still starts at character 7
  // and finds "890".
  ASSERT_TRUE(ReadText(&ReadAscScan, ws, "t\nt\n0 2 1\n1234567890    \n"));
  EXPECT_EQ(ws.Scan.Intensities[0], 1234567890.0f);
  EXPECT_EQ(ws.Scan.Intensities[1], 890);
}

TEST(AscReader, AZeroStepIsTheFloatingPointFault) {
  const testing::TempDir dir;
  // The third line ends after the end angle, so the step is 0 and the count would be 10 / 0. The
  // load is refused with the floating point text, and the data line plays no part.
  dir.Write("z.asc", "t\nt\n10.0 20.0\n    100\n");
  Workspace ws;
  ScriptedPlatform platform;
  ws.Scan.FileFormat = 13;
  ws.Scan.DialogName = dir.File("z.asc");
  EXPECT_FALSE(ReadScanFile(ws, platform));
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, RefusedLoadText(dir.File("z.asc"), kFloatingPointErrorText));
  EXPECT_EQ(ws.State.NoData, 1);
}

}  // namespace
}  // namespace oreval
