// PD3, ZDS, CRI and TRU readers: header keys, where the data start, counts and the end of the data.
#include "scanio/text_formats.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/scanio/read_text.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ReadText;

using testing::ScriptedPlatform;

// Feeds short texts to the PD3, ZDS, CRI and TRU readers and checks header values, counts and
// where the data stop. ReadText loads into a Workspace, whereas ReadTextResult returns the
// reader's own result, so notes can be seen. Its optional last argument supplies the range that
// applies when the header gives none. Several texts are repeated with CR LF line ends, which must
// make no difference.
constexpr const char* kPd3Header =
    "&ID=sample\n&FIRSTX=10.0 &LASTX=10.18\n&STEP SIZE=0.02\n&NPOINTS=20\n&XYDATA=(X++(Y..Y))\n";

TEST(Pd3Reader, KeysAnywhereAndCountIsNpointsMinusTen) {
  Workspace ws;
  ASSERT_TRUE(ReadText(&ReadPd3Scan, ws, std::string(kPd3Header) + "10.00 1 2 3 4 5\n10.10 6 7 8 9 10\n"));
  const TScan& s = ws.Scan;
  EXPECT_EQ(s.Count, 10);
  EXPECT_FLOAT_EQ(s.FirstAngle, 10.0f);
  // Both keys share a line here, so LASTX yields 10.0 and not the 10.18 written after it.
  EXPECT_FLOAT_EQ(s.LastAngle, 10.0f) << "the first '=' of the line holds the value of every key on it";
  EXPECT_FLOAT_EQ(s.Step, 0.02f);
  // Five intensities per line fill consecutive entries from 0; the line's angle has no effect.
  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(s.Intensities[j], static_cast<float>(j + 1)) << j;
    EXPECT_FLOAT_EQ(s.Angles[j], 10.0f + 0.02f * static_cast<float>(j)) << j;
  }
}

TEST(Pd3Reader, NpointsOf110DeclaresOneHundredPoints) {
  std::string data = "&NPOINTS= 110\n&XYDATA\n";
  // Thirty lines of four values offer 120, which is 20 more than the 110 - 10 = 100 declared. The
  // surplus is dropped without a note.
  for (int line = 0; line < 30; ++line) data += "5.0 1 2 3 4\n";
  const TReadResult r = ReadPd3Scan(std::vector<uint8_t>(data.begin(), data.end()), {});
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Count(), 100) << "a line reaching past the count stops there";
  EXPECT_TRUE(r.Scan->Notes.empty());
}

// A blank after the last value once inserted a point of 0.
TEST(Pd3Reader, TrailingBlanksAddNoPoint) {
  // The count is 16 - 10 = 6. A zero inserted for the blank after 3 would push the last value out
  // and give 1, 2, 3, 0, 4, 5.
  const TReadResult r = testing::ReadTextResult(&ReadPd3Scan, "&NPOINTS=16\n&XYDATA\n1.0 1 2 3 \n2.0 4 5 6  \r\n");
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Intensities, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(Pd3Reader, OnlyBlanksSeparateTokens) {
  Workspace ws;
  // The tab doesn't split the token, and its number ends at the tab, so the 8 is lost and 9
  // becomes the second of the two declared points.
  ASSERT_TRUE(ReadText(&ReadPd3Scan, ws, "&NPOINTS=12\n&XYDATA\n5.0 7\t8 9\n"));
  EXPECT_EQ(ws.Scan.Intensities[0], 7) << "'7\\t8' is one token";
  EXPECT_EQ(ws.Scan.Intensities[1], 9);
}

TEST(Pd3Reader, EndsWithTheFileWhenHeaderOrDataAreShort) {
  // No "&XYDATA": the header runs to the end and no point is read.
  const TReadResult header = testing::ReadTextResult(&ReadPd3Scan, "&NPOINTS=13\n&FIRSTX=2\n1 2 3\n");
  // A missing data section is no error for the reader: it returns a scan without points.
  ASSERT_TRUE(header.Scan);
  EXPECT_EQ(header.Scan->Count(), 0);
  // Data shorter than the count: the points that are there, and how many are missing.
  const TReadResult data = testing::ReadTextResult(&ReadPd3Scan, "&NPOINTS=16\n&XYDATA\n1 2 3\n");
  ASSERT_TRUE(data.Scan);
  EXPECT_EQ(data.Scan->Intensities, (std::vector<float>{2, 3}));
  // Six points are declared, and the only line gives two after its leading angle, so four of six
  // are missing.
  EXPECT_EQ(data.Scan->Notes, std::vector<std::string>{MissingNote(4, 6)});
}

TEST(Pd3Reader, KeyWithoutEqualsSignLeavesItsField) {
  // The last argument presets the start to 7. FIRSTX has no equals sign, so its 12 is ignored.
  // NPOINTS gives 5 - 10 = -5, which must become an empty scan and not a negative count.
  const TReadResult r = testing::ReadTextResult(&ReadPd3Scan, "&FIRSTX 12\n&NPOINTS=5\n&XYDATA\n1 2\n", {7, 0, 1});
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->FirstAngle, 7);
  EXPECT_EQ(r.Scan->Count(), 0) << "a count below 10 declares no points";
}

TEST(ZdsReader, FirstIntensityLineBelongsToTheStartAngleAndTheLastIsRead) {
  // The header holds step, start and count, followed by a title that may be empty. The second text
  // covers the empty title and CR LF together.
  for (const char* text : {"0.02,5,4,sample\n7\n8\n9\n10\n", "0.02,5,4,\r\n7\r\n8\r\n9\r\n10\r\n"}) {
    Workspace ws;
    ASSERT_TRUE(ReadText(&ReadZdsScan, ws, text));
    const TScan& s = ws.Scan;
    EXPECT_EQ(s.Count, 4);
    const float counts[] = {7, 8, 9, 10};
    const float angles[] = {5.00f, 5.02f, 5.04f, 5.06f};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(s.Intensities[i], counts[i]) << i;
      EXPECT_FLOAT_EQ(s.Angles[i], angles[i]) << i;
    }
    EXPECT_FLOAT_EQ(s.FirstAngle, 5.0f);
    // The end is the last point's angle, 5 + 3 × 0.02 = 5.06.
    EXPECT_FLOAT_EQ(s.LastAngle, 5.06f);
    EXPECT_FLOAT_EQ(s.Step, 0.02f);
  }
}

TEST(ZdsReader, ShortDataAreNotPaddedUpToTheLargestCount) {
  const TReadResult r = testing::ReadTextResult(&ReadZdsScan, "1,0,3,\n4\n");
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Intensities, std::vector<float>{4});
  EXPECT_EQ(r.Scan->Notes, std::vector<std::string>{MissingNote(2, 3)});
  const TReadResult capped = testing::ReadTextResult(&ReadZdsScan, "1,0,32767,\n4\n");
  ASSERT_TRUE(capped.Scan);
  EXPECT_EQ(capped.Scan->Notes, std::vector<std::string>{MissingNote(32766, 32767)});
}

struct CriCase {
  const char* Name;
  const char* Text;
  int Count;
};

class CriFiles : public ::testing::TestWithParam<CriCase> {};

// The checks read entry 3, so each text needs at least four pairs.
TEST_P(CriFiles, EveryPairIsReadWithOrWithoutTheFinalLineEnd) {
  Workspace ws;
  ASSERT_TRUE(ReadText(&ReadCriScan, ws, GetParam().Text));
  const TScan& s = ws.Scan;
  EXPECT_EQ(s.Count, GetParam().Count);
  EXPECT_FLOAT_EQ(s.Angles[3], 10.06f);
  EXPECT_EQ(s.Intensities[3], 110);
  EXPECT_FLOAT_EQ(s.FirstAngle, 10.0f);
  // With four pairs this is Angles[1], which is 10.02.
  EXPECT_FLOAT_EQ(s.LastAngle, s.Angles[s.Count - 3]) << "the third-last angle";
  // The text states no step, so it has to come from the angles, and the difference of two rounded
  // floats needs a tolerance.
  EXPECT_NEAR(s.Step, 0.02f, 1e-5);
}

// The first line is the title whatever it holds. An empty one must be consumed as well, or the
// first pair would be taken for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CriFiles,
    ::testing::Values(CriCase{"FinalLineEnd", "CRI title\n10.00,100\n10.02,120\n10.04,130\n10.06,110\n", 4},
                      CriCase{"FinalCrLf", "CRI title\r\n10.00,100\r\n10.02,120\r\n10.04,130\r\n10.06,110\r\n", 4},
                      CriCase{"NoFinalLineEnd", "CRI title\n10.00,100\n10.02,120\n10.04,130\n10.06,110", 4},
                      CriCase{"EmptyTitle", "\n10.00,100\n10.02,120\n10.04,130\n10.06,110\n", 4}),
    CaseName{});

TEST(CriReader, FewPairsKeepTheRangeInsideThisLoad) {
  Workspace ws;
  // A value from an earlier scan, placed behind the two pairs. With so few pairs there is no
  // third-last angle, and the range must not be taken from such leftovers.
  ws.Scan.Angles[3] = 99;
  ASSERT_TRUE(ReadText(&ReadCriScan, ws, "t\n5,1\n6,2\n"));
  EXPECT_EQ(ws.Scan.Count, 2);
  EXPECT_FLOAT_EQ(ws.Scan.LastAngle, 6);
  EXPECT_FLOAT_EQ(ws.Scan.Step, 1);
  // The same Workspace is used again, so the count of 2 afterwards shows that a failed load leaves
  // the previous scan in place.
  EXPECT_FALSE(ReadText(&ReadCriScan, ws, "")) << "no points: nothing to load";
  EXPECT_EQ(ws.Scan.Count, 2);
}

TEST(TruReader, FractionsTimesTenThousandFromOneStepAfterTheStart) {
  for (const char* text :
       {"NEWMOD\n1\n2\n3\n4\n5\n6\n10.0\n11.0\n0.5\n0\n0\n0\n0.5\n0.25\n",
        "NEWMOD\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n10.0\r\n11.0\r\n0.5\r\n0\r\n0\r\n0\r\n0.5\r\n0.25"}) {
    Workspace ws;
    // Sits just behind the two points to be loaded, and the check for 0 at the end shows that it
    // was cleared.
    ws.Scan.Intensities[2] = -3;
    ASSERT_TRUE(ReadText(&ReadTruScan, ws, text));
    const TScan& s = ws.Scan;
    EXPECT_EQ(s.Count, 2);
    EXPECT_EQ(s.Intensities[0], 5000);
    EXPECT_EQ(s.Intensities[1], 2500);
    // The first value belongs to 10 + 0.5 = 10.5, so two values with this step finish exactly at
    // the end of 11. The fraction 0.5 becomes 0.5 × 10000 = 5000.
    EXPECT_EQ(s.Angles[0], 10.5f);
    EXPECT_EQ(s.Angles[1], 11.0f);
    EXPECT_EQ(s.FirstAngle, 10);
    EXPECT_EQ(s.LastAngle, 11);
    EXPECT_EQ(s.Step, 0.5f);
    EXPECT_EQ(ws.State.DispYMax, 10000);
    EXPECT_EQ(s.Intensities[2], 0) << "nothing of the previous scan stays";
  }
}

TEST(TruReader, MissingHeaderLinesKeepTheirFields) {
  // Seven lines stop just before the start angle, so start and step keep the values passed in, and
  // a scan with no points is returned.
  const TReadResult r = testing::ReadTextResult(&ReadTruScan, "1\n2\n3\n4\n5\n6\n7\n", {3, 0, 0.25f});
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->FirstAngle, 3);
  EXPECT_EQ(r.Scan->Step, 0.25f);
  EXPECT_EQ(r.Scan->Count(), 0);
}

}  // namespace
}  // namespace oreval
