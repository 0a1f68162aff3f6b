// MDI, MacDiff DIF and XDA readers: header tokens and records, data offsets, terminators, and the XDA
// round trip through the writer.
#include "scanio/mdi_dif_xda.h"

#include <gtest/gtest.h>

#include <string>

#include "scanio/writers.h"
#include "tests/scanio/read_text.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ReadText;

using testing::ScriptedPlatform;

// Right-aligned fields of eight characters, closed by a line feed. Tests that need another line
// end, or none, write their data line by hand.
std::string MdiFields(std::initializer_list<int> values) {
  std::string line;
  for (int v : values) {
    char field[16];
    std::snprintf(field, sizeof field, "%8d", v);
    line += field;
  }
  return line + "\n";
}

TEST(MdiReader, HeaderTokensThenDataFromEntryOne) {
  Workspace ws;
  // Of the second line's tokens, the first is the start angle, the second the step, the sixth the
  // end angle and the seventh the count. The tokens between them only hold their places, and the
  // word after the seventh is ignored.
  ASSERT_TRUE(
      ReadText(&ReadMdiScan, ws,
               "JADE title\n  10.0 0.02 1.0 CU 1.5 80.0 3501 more\n" + MdiFields({5, 6, 7}) + MdiFields({8, -1, 9})));
  const TScan& s = ws.Scan;
  EXPECT_FLOAT_EQ(s.FirstAngle, 10.0f);
  EXPECT_FLOAT_EQ(s.Step, 0.02f);
  // The -1 ends the data and is counted; LastAngle (80 in the header) becomes the last point's angle.
  EXPECT_EQ(s.Count, 5);
  EXPECT_EQ(s.Intensities[0], 5);
  EXPECT_EQ(s.Intensities[3], 8);
  EXPECT_EQ(s.Intensities[4], -1);
  EXPECT_EQ(s.Intensities[5], 0) << "not read";
  EXPECT_FLOAT_EQ(s.Angles[0], 10.02f) << "the first point lies one step after the start";
  EXPECT_FLOAT_EQ(s.LastAngle, s.Angles[4]);
  EXPECT_FLOAT_EQ(s.LastAngle, 10.10f);
}

TEST(MdiReader, ALongLineStopsOneValuePastTheCount) {
  Workspace ws;
  // The header declares 3 values and the line holds 6. Reading goes on to one value past the
  // declared count, so 4 is loaded while 5 and 6 are not.
  ASSERT_TRUE(ReadText(&ReadMdiScan, ws, "t\n10 1 0 0 0 20 3\n" + MdiFields({1, 2, 3, 4, 5, 6})));
  EXPECT_EQ(ws.Scan.Count, 4);
  EXPECT_EQ(ws.Scan.Intensities[3], 4);
  EXPECT_EQ(ws.Scan.Intensities[4], 0);
}

TEST(MdiReader, WithoutTerminatorTheDataEndWithTheFileAndTheMissingAreNamed) {
  // The same two values with a line feed, with CR LF and with no line end at all. None of these
  // endings may turn into a further value, so 3501 - 2 = 3499 are missing each time.
  for (const std::string& data :
       {MdiFields({1, 2}), std::string("       1       2\r\n"), std::string("       1       2")}) {
    const TReadResult r = testing::ReadTextResult(&ReadMdiScan, "t\n10 1 0 0 0 20 3501\n" + data);
    ASSERT_TRUE(r.Scan);
    EXPECT_EQ(r.Scan->Intensities, (std::vector<float>{1, 2}));
    EXPECT_EQ(r.Scan->Notes, std::vector<std::string>{MissingNote(3499, 3501)});
  }
}

TEST(MdiReader, ShortHeaderLineStopsAtItsEnd) {
  const TReadResult r = testing::ReadTextResult(&ReadMdiScan, "t\n10.0 0.02\n" + MdiFields({1, 2}));
  ASSERT_TRUE(r.Scan);
  EXPECT_FLOAT_EQ(r.Scan->Step, 0.02f);
  EXPECT_EQ(r.Scan->Count(), 0) << "no seventh token: count 0";
}

// Builds seven text records, each closed by the given end, with the data bytes directly behind the
// last one. The reader thus finds the data by the end of the last record, and a change of the
// record end shifts what it takes as the first data byte.
std::string MacDiff(const std::string& anode, const std::string& end, int count, const std::string& data) {
  std::string text;
  for (const std::string& r :
       {std::string("***XRD*** MacDiff"), std::string("sample"), std::string("START ANGLE : 10.0"),
        "POINTS      : " + std::to_string(count), std::string("STEP WIDTH  : 0.05"), "ANODE       : " + anode,
        std::string("end of header")})
    text += r + end;
  return text + data;
}

TEST(MacDiffReader, RecordsAndBigEndianCounts) {
  Workspace ws;
  ws.Scan.Intensities[4] = -3;
  // The length 8 is needed because the data hold zero bytes, where a plain literal would end. The
  // pairs are high byte first: 01 02 is 1 x 256 + 2 = 258, and ff ff is 65535, so the counts are
  // unsigned.
  ASSERT_TRUE(
      ReadText(&ReadMacDiffScan, ws, MacDiff("Cu", "\r", 4, std::string("\x01\x02\x00\x64\xff\xff\x00\x07", 8))));
  const TScan& s = ws.Scan;
  EXPECT_EQ(s.Count, 4);
  EXPECT_FLOAT_EQ(s.FirstAngle, 10.0f);
  EXPECT_FLOAT_EQ(s.Step, 0.05f);
  // 10 + 4 x 0.05: the last angle lies one step behind the last point, which is at 10.15.
  EXPECT_FLOAT_EQ(s.LastAngle, 10.2f);
  EXPECT_EQ(s.Intensities[0], 258);
  EXPECT_EQ(s.Intensities[1], 100);
  EXPECT_EQ(s.Intensities[2], 65535);
  EXPECT_EQ(s.Intensities[3], 7) << "every declared value, the last one too";
  EXPECT_EQ(s.Intensities[4], 0);
  EXPECT_FLOAT_EQ(s.Angles[3], 10.15f);
  EXPECT_EQ(s.Lambda1, 1.540562f);
  EXPECT_EQ(s.Lambda2, 1.54439f);
  // The mean weights Lambda1 twice and Lambda2 once, giving about 1.54184 for copper.
  EXPECT_FLOAT_EQ(s.LambdaMean, (2 * 1.540562f + 1.54439f) / 3);
  EXPECT_EQ(ws.State.DispYMax, 5000);
}

struct AnodeCase {
  const char* Record;
  float Lambda1, Lambda2;
};

TEST(MacDiffReader, AnodeTableLaterSymbolsWin) {
  // "Co + Cr" and "Cr Co" both give the chromium pair, so the order of the reader's table decides
  // and not the order in the record. "none" holds no known symbol and leaves the 9 and 8 set
  // below.
  const AnodeCase cases[] = {{"Co", 1.788965f, 1.79285f},   {"Mo", 0.7093f, 0.71359f},
                             {"Fe", 1.936042f, 1.93998f},   {"Co + Cr", 2.2897f, 2.293606f},
                             {"Cr Co", 2.2897f, 2.293606f}, {"none", 9, 8}};
  for (const AnodeCase& c : cases) {
    Workspace ws;
    ws.Scan.Lambda1 = 9;
    ws.Scan.Lambda2 = 8;
    ws.Scan.LambdaMean = (2 * 9.0f + 8) / 3;  // an unknown anode keeps all three
    ASSERT_TRUE(ReadText(&ReadMacDiffScan, ws, MacDiff(c.Record, "\r", 2, std::string("\x00\x01\x00\x02", 4))));
    EXPECT_EQ(ws.Scan.Lambda1, c.Lambda1) << c.Record;
    EXPECT_EQ(ws.Scan.Lambda2, c.Lambda2) << c.Record;
    EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, (2 * c.Lambda1 + c.Lambda2) / 3) << c.Record;
  }
}

TEST(MacDiffReader, WithCrLfRecordsTheLineFeedStartsTheNextRecord) {
  Workspace ws;
  // A record ends at the carriage return, so the line feed behind the last record joins the data.
  // The bytes are then 0A 01 02 00 64 00, which is three whole values out of the five bytes passed
  // in.
  ASSERT_TRUE(ReadText(&ReadMacDiffScan, ws, MacDiff("Cu", "\r\n", 3, std::string("\x01\x02\x00\x64\x00", 5))));
  // The values shift by one character (the blank before each absorbs it here) and the last line feed
  // becomes the first data byte.
  EXPECT_FLOAT_EQ(ws.Scan.FirstAngle, 10.0f);
  EXPECT_EQ(ws.Scan.Count, 3);
  EXPECT_EQ(ws.Scan.Intensities[0], 0x0A01);
  EXPECT_EQ(ws.Scan.Intensities[1], 0x0200);
}

TEST(MacDiffReader, LowCountsAndShortFilesReadNothingBeyondTheData) {
  // The data are the same two bytes each time. A declared count of zero or below gives an empty
  // scan and no refusal.
  const struct {
    int Declared;
    std::vector<float> Values;
  } cases[] = {{1, {258}}, {0, {}}, {-5, {}}};
  for (const auto& c : cases) {
    const TReadResult r = testing::ReadTextResult(&ReadMacDiffScan, MacDiff("Cu", "\r", c.Declared, "\x01\x02"));
    ASSERT_TRUE(r.Scan) << c.Declared;
    EXPECT_EQ(r.Scan->Intensities, c.Values) << c.Declared;
  }
  // Three bytes make one value, 258, and one byte over, so 999 of the 1000 declared values are
  // missing.
  const TReadResult r = testing::ReadTextResult(&ReadMacDiffScan, MacDiff("Cu", "\r", 1000, "\x01\x02\x03"));
  ASSERT_TRUE(r.Scan);
  EXPECT_EQ(r.Scan->Intensities, std::vector<float>{258}) << "a lone byte is no value";
  EXPECT_EQ(r.Scan->Notes, std::vector<std::string>{MissingNote(999, 1000)});
}

TEST(MacDiffReader, RejectsAFileWithoutTheSignatureAndChangesNothing) {
  Workspace ws;
  // This angle must still be there at the end: a refused read may not touch the workspace, since
  // its previous scan is still the current one.
  ws.Scan.FirstAngle = 7;
  ScriptedPlatform platform;
  EXPECT_FALSE(ReadText(&ReadMacDiffScan, ws, "**XRD*** peak file\rrest", &platform));
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text,
            "This is not a valid MacDiff-file! It is propably a SIEMENS peak file...\nTry another, please!");
  EXPECT_EQ(platform.Messages[0].Caption, "ERROR!");
  EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Stop);
  EXPECT_EQ(ws.Scan.FirstAngle, 7);
}

TEST(XdaReader, TheWriterLayoutReadsBackWithTheSameAngles) {
  Workspace saved;
  TScan& s = saved.Scan;
  s.Count = 25;
  s.FirstAngle = 10.0f;
  s.Step = 0.02f;
  for (int i = 0; i < s.Count; ++i) {
    // The angles are computed from the index and not summed up, so no rounding builds up in the
    // values the reader has to reproduce.
    s.Angles[i] = static_cast<float>(10.0 + 0.02 * i);
    s.Intensities[i] = static_cast<float>(100 + 10 * i);
  }
  s.LastAngle = s.Angles[24];
  const std::string text = XdaScanText(ScanDataOf(s));
  // The last intensity is 100 + 10 x 24 = 340, written in a field of seven characters. Since the
  // text stops right there, the read below also covers a last line without a line end.
  ASSERT_EQ(text.substr(text.size() - 7), "   340.") << "25 values: the last line has no line end";

  Workspace loaded;
  ASSERT_TRUE(ReadText(&ReadXdaScan, loaded, text));
  const TScan& r = loaded.Scan;
  EXPECT_EQ(r.Count, 25);
  // The start and the step must survive the text exactly, while the last angle and the points are
  // compared with float tolerance.
  EXPECT_EQ(r.FirstAngle, s.FirstAngle);
  EXPECT_FLOAT_EQ(r.LastAngle, s.LastAngle);
  EXPECT_EQ(r.Step, s.Step);
  for (int i = 0; i < 25; ++i) {
    EXPECT_FLOAT_EQ(r.Angles[i], s.Angles[i]) << i;
    EXPECT_EQ(r.Intensities[i], s.Intensities[i]) << i;
  }
}

TEST(XdaReader, FieldsPerLineFollowTheLineLengthAndTheBuffer) {
  Workspace ws;
  // 15 fields on one line: 14 fit the line buffer, the 15th goes on as the next line.
  std::string line;
  // Each field is seven characters: five blanks, a digit and a point. Fourteen fields take 98
  // characters and fifteen take 105. The digit is v % 10, so the 14th and 15th values read as 4
  // and 5.
  for (int v = 1; v <= 15; ++v) line += "     " + std::to_string(v % 10) + ".";
  ASSERT_TRUE(ReadText(&ReadXdaScan, ws, "t\n\n    5.0000    6.0000    1.0000    1.0000\n" + line + "\n    42.   7\n"));
  // Fourteen values, then one, then the 42 make 16. The 6.0000 in the header does not limit the
  // count, and with a step of 1 the last point lies at 5 + 15 = 20.
  EXPECT_EQ(ws.Scan.Count, 16) << "a 4-character rest is no field";
  EXPECT_EQ(ws.Scan.Intensities[13], 4);
  EXPECT_EQ(ws.Scan.Intensities[14], 5);
  EXPECT_EQ(ws.Scan.Intensities[15], 42);
  EXPECT_FLOAT_EQ(ws.Scan.Angles[15], 20.0f);
}

TEST(XdaReader, StopsAtTheCapacity) {
  std::string text = "t\n\n    5.0000    6.0000    1.0000    1.0000\n";
  for (int line = 0; line < 3300; ++line)
    text += "     1.     1.     1.     1.     1.     1.     1.     1.     1.     1.\n";
  Workspace ws;
  ASSERT_TRUE(ReadText(&ReadXdaScan, ws, text));
  EXPECT_EQ(ws.Scan.Count, kMaxScanPoints);
}

}  // namespace
}  // namespace oreval
