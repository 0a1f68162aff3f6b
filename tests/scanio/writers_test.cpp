// The scan writers' byte layouts, write → read round trips, and the save and rename commands.
#include "scanio/writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/little_endian.h"
#include "scanio/load_driver.h"
#include "scanio/philips.h"
#include "scanio/siemens_raw.h"
#include "tests/scanio/binary_fixture.h"
#include "tests/scanio/read_text.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ReadBytes;
using testing::ScriptedPlatform;
using testing::TempDir;

// A scan on an even grid with the given intensities.
Workspace ScanOf(const std::vector<float>& intensities, float first = 10.0f, float step = 0.02f) {
  Workspace ws;
  TScan& s = ws.Scan;
  s.Count = static_cast<int>(intensities.size());
  for (std::size_t i = 0; i < intensities.size(); ++i) {
    // Each angle is computed from its index in double and rounded once, so rounding errors don't
    // add up along the scan as they would with repeated addition.
    s.Angles[i] = static_cast<float>(first + static_cast<double>(i) * step);
    s.Intensities[i] = intensities[i];
  }
  s.FirstAngle = first;
  s.Step = step;
  // For an empty scan size() - 1 would wrap around to a huge index, so entry 0 is used.
  s.LastAngle = s.Angles[intensities.empty() ? 0 : intensities.size() - 1];
  s.Lambda1 = 1.5406f;
  s.Lambda2 = 1.54443f;
  s.Lambda2Lambda1 = 0.514f;
  // Set by hand and slightly different from the weighted mean of the two wavelengths, which would
  // be about 1.541877. The exact check of the written field thus shows that the writer copies the
  // scan's value.
  s.LambdaMean = 1.54188f;
  return ws;
}

// Keeps NUL bytes, so padding can be compared too. The range isn't checked: offset + length must
// not exceed the size of b.
std::string Field(const std::vector<uint8_t>& b, std::size_t offset, std::size_t length) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(offset),
                     b.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

TEST(SiemensRawWriter, WritesTheRaw2HeaderFieldByField) {
  Workspace ws = ScanOf({1.0f, 2.5f, 1234.6f});
  ws.Settings.ConvertedTitle = "A title longer than thirty-two characters, cut at the field";
  const auto b = SiemensRawBytes(ScanDataOf(ws.Scan), ws.Settings.ConvertedTitle);
  // A header of 316 bytes and four for each point, 328 in all. The test must stop here on a wrong
  // size, since everything below indexes into the bytes.
  ASSERT_EQ(b.size(), 316u + 4 * 3);
  EXPECT_EQ(Field(b, 0, 4), "RAW2");
  EXPECT_EQ(GetInt16LE(&b[4]), 1);
  // The title is cut at 32 characters and must not run into the comment at 40.
  EXPECT_EQ(Field(b, 8, 32), ws.Settings.ConvertedTitle.substr(0, 32));
  const std::string comment = std::string(kConvertedComment) + kContactAddress;
  EXPECT_EQ(Field(b, 40, comment.size()), comment);
  // The rest of the 128-byte field is NUL. The comment must not grow past 128 characters, or this
  // subtraction would wrap around.
  EXPECT_EQ(Field(b, 40 + comment.size(), 128 - comment.size()), std::string(128 - comment.size(), '\0'));
  EXPECT_EQ(Field(b, 168, 20), "NoDate, NoTime      ");
  EXPECT_EQ(Field(b, 188, 2), "Cu");
  EXPECT_EQ(GetFloatLE(&b[190]), 1.5406f);
  EXPECT_EQ(GetFloatLE(&b[194]), 1.54443f);
  EXPECT_EQ(GetFloatLE(&b[198]), 0.514f);
  EXPECT_EQ(GetFloatLE(&b[206]), 1.54188f);
  EXPECT_EQ(GetFloatLE(&b[210]), 120.0f);
  // The second comment field is shorter and takes only the first 34 characters of the same text.
  EXPECT_EQ(Field(b, 222, 34), comment.substr(0, 34));
  // Two entries tie the layout together: 256 holds the length 60, which puts the data at 256 + 60
  // = 316, and 258 holds the number of points.
  const struct {
    std::size_t Offset;
    int16_t Value;
  } shorts[] = {{6, 0},   {202, 0}, {204, 0}, {256, 60},  {258, 3}, {260, 10}, {262, 0},
                {296, 0}, {298, 0}, {300, 0}, {302, 274}, {304, 0}, {314, 0}};
  for (const auto& s : shorts) EXPECT_EQ(GetInt16LE(&b[s.Offset]), s.Value) << "offset " << s.Offset;
  EXPECT_EQ(GetFloatLE(&b[264]), 1.0f);
  EXPECT_EQ(GetFloatLE(&b[268]), 0.02f);
  // Six consecutive floats, from 272 to 292, all repeat the start angle.
  for (std::size_t offset = 272; offset < 296; offset += 4) EXPECT_EQ(GetFloatLE(&b[offset]), 10.0f) << offset;
  EXPECT_EQ(GetFloatLE(&b[306]), 0.0f);
  // The third intensity, stored as a float with its fraction and not rounded to a count.
  EXPECT_EQ(GetFloatLE(&b[316 + 8]), 1234.6f);
}

TEST(SiemensRawWriter, RoundTripsThroughTheReader) {
  std::vector<float> values;
  // The values lie between 500.25 and 2500.25 and mostly have fractions, so the exact comparison
  // at the end would reveal any rounding on the way.
  for (int i = 0; i < 700; ++i) values.push_back(static_cast<float>(std::sin(i * 0.1) * 1000 + 1500.25));
  const Workspace written = ScanOf(values, 5.0f, 0.05f);
  Workspace read;
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(
      &ReadSiemensRaw, SiemensRawBytes(ScanDataOf(written.Scan), written.Settings.ConvertedTitle), read, platform));
  EXPECT_EQ(read.Scan.Count, 700);
  EXPECT_EQ(read.Scan.Step, 0.05f);
  EXPECT_EQ(read.Scan.FirstAngle, 5.0f);
  EXPECT_EQ(read.Scan.Lambda1, written.Scan.Lambda1);
  EXPECT_EQ(read.Scan.Lambda2, written.Scan.Lambda2);
  EXPECT_EQ(read.Scan.Lambda2Lambda1, written.Scan.Lambda2Lambda1);
  // The end follows from the last point, 5 + 699 × 0.05 = 39.95, without the extra step of the
  // first generation.
  EXPECT_FLOAT_EQ(read.Scan.LastAngle, 699 * 0.05f + 5.0f);
  EXPECT_EQ(read.State.DispYMax, 5000.0f);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(read.Scan.Intensities[i], values[i]) << i;
}

TEST(PhilipsRdWriter, WritesTheHeaderWithItsBlanksAndEncodedValues) {
  // The start is chosen because 10.03 has no exact float, which makes the difference between
  // truncating and rounding visible in the unit fields.
  Workspace ws = ScanOf({0.0f, 1.0f, 100.0f, 1000.0f}, 10.03f, 0.02f);
  ws.Scan.Count = 3;  // the extra value after the points encodes a zero intensity
  ws.Scan.LastAngle = 10.07f;
  const auto b = PhilipsRdBytes(ScanDataOf(ws.Scan));
  ASSERT_EQ(b.size(), 534u);
  EXPECT_EQ(Field(b, 0, 4), "V3RD");
  // The text has 33 characters, so seven blanks fill its field of 40. This format pads with
  // blanks, not with NUL bytes.
  EXPECT_EQ(Field(b, 4, 40), "This file was converted by Oreval" + std::string(7, ' '));
  EXPECT_EQ(Field(b, 44, 40).substr(0, std::string(kContactAddress).size()), kContactAddress);
  EXPECT_EQ(Field(b, 84, 4), "0030");
  EXPECT_EQ(GetInt16LE(&b[88]), 10);
  EXPECT_EQ(GetInt16LE(&b[90]), 35);
  EXPECT_EQ(GetInt16LE(&b[92]), 30);
  // The field is a double but the scan holds floats, so the expected value is the widened float
  // and not the double 1.5406.
  EXPECT_EQ(GetDoubleLE(&b[94]), static_cast<double>(1.5406f));
  EXPECT_EQ(GetDoubleLE(&b[102]), static_cast<double>(1.54443f));
  EXPECT_EQ(Field(b, 110, 18), std::string(18, ' '));
  // In double the product would be about 3.9999999, and truncation would store 3.
  EXPECT_EQ(GetInt16LE(&b[128]), 4);     // 0.02 × 200 rounded to float first
  EXPECT_EQ(GetInt16LE(&b[130]), 2005);  // the float 10.03 lies just below 10.03
  // Angles are stored in units of 1/200 degree and truncated. Nominally 10.03 × 200 is 2006, but
  // the float gives slightly less, hence 2005.
  EXPECT_EQ(GetInt16LE(&b[132]), 2013);  // the last point's place on the grid, 10.07, lies below too
  EXPECT_EQ(Field(b, 134, 80), std::string(80, ' '));
  EXPECT_EQ(GetDoubleLE(&b[214]), static_cast<double>(0.02f));
  EXPECT_EQ(GetDoubleLE(&b[222]), static_cast<double>(10.03f));
  EXPECT_NEAR(GetDoubleLE(&b[230]), 10.07, 1e-6);
  EXPECT_EQ(Field(b, 238, 12), std::string(12, ' '));
  // The codes are near ten times the square root: 100 gives 100. For 0 and 1 they are 7 and 12,
  // and not 0 and 10. The fourth code is that of zero although entry 3 of the scan holds 1000, so
  // nothing behind Count is written.
  const uint16_t encoded[] = {7, 12, 100, 7};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(GetUInt16LE(&b[250 + 2 * i]), encoded[i]) << i;
  // Three points and the extra value end at 258, and blanks fill the file up to its 534 bytes.
  EXPECT_EQ(Field(b, 258, 534 - 258), std::string(534 - 258, ' '));
}

TEST(PhilipsRdWriter, RoundTripsThroughTheReaderAsSquares) {
  // The format keeps roots, so reading back loses precision. An intensity of 1000 is stored as 316
  // and returns as 31.6 × 31.6 = 998.56, and 0 is stored as 7 and returns as 0.49.
  Workspace ws = ScanOf({0.0f, 1.0f, 100.0f, 1000.0f}, 10.0f, 0.02f);
  ws.Scan.LastAngle = 10.06f;
  Workspace read;
  ScriptedPlatform platform;
  ASSERT_TRUE(testing::ReadInto(&ReadPhilipsRd, PhilipsRdBytes(ScanDataOf(ws.Scan)), read, platform));
  EXPECT_EQ(read.Scan.Count, 4);
  EXPECT_FLOAT_EQ(read.Scan.Intensities[0], 0.49f);
  EXPECT_FLOAT_EQ(read.Scan.Intensities[1], 1.44f);
  EXPECT_FLOAT_EQ(read.Scan.Intensities[2], 100.0f);
  EXPECT_FLOAT_EQ(read.Scan.Intensities[3], 998.56f);
  EXPECT_FLOAT_EQ(read.Scan.FirstAngle, 10.0f);

  // The unit field holds 2005 (10.025); the exact angles beside it keep the start where it was.
  Workspace shifted = ScanOf({5.0f}, 10.03f);
  ASSERT_TRUE(testing::ReadInto(&ReadPhilipsRd, PhilipsRdBytes(ScanDataOf(shifted.Scan)), read, platform));
  EXPECT_FLOAT_EQ(read.Scan.FirstAngle, 10.03f);
}

TEST(TextWriters, AsciiLinesAndXdaBlocksOfTen) {
  // Twenty-five values make two full lines of ten and one of five. The first and last are changed
  // so that both ends of the data can be recognised.
  std::vector<float> values(25, 7.0f);
  values[0] = 1234.6f;
  values[24] = 0.4f;
  const Workspace ws = ScanOf(values, 10.0f, 0.02f);
  const std::string ascii = AsciiScanText(ScanDataOf(ws.Scan));
  // Six decimals print the float's real value, which is why 1234.6 appears as 1234.599976.
  EXPECT_EQ(ascii.substr(0, 21), " 10.000 1234.599976\r\n");
  EXPECT_EQ(ascii.substr(ascii.size() - 18), " 10.480 0.400000\r\n");

  const std::string xda = XdaScanText(ScanDataOf(ws.Scan));
  const std::string header =
      "This file was converted to xda by Oreval!\r\n\r\n   10.0000   10.4800    0.0200    1.0000\r\n";
  ASSERT_EQ(xda.substr(0, header.size()), header);
  const std::string data = xda.substr(header.size());
  // Each value takes seven characters and is rounded to a whole number, so 1234.6 becomes 1235. A
  // full line is 10 × 7 + 2 = 72 bytes.
  const std::string tens = "  1235.     7.     7.     7.     7.     7.     7.     7.     7.     7.\r\n";
  EXPECT_EQ(data.substr(0, tens.size()), tens);
  EXPECT_EQ(data.size(), 2 * 72u + 5 * 7u);
  EXPECT_EQ(data.substr(2 * 72), "     7.     7.     7.     7.     0.");  // no final line end

  // Exactly ten points finish their line, so this text does end with CR LF, unlike the one above.
  const Workspace ten = ScanOf(std::vector<float>(10, 3.0f));
  const std::string tenText = XdaScanText(ScanDataOf(ten.Scan));
  EXPECT_EQ(tenText.substr(tenText.size() - 2), "\r\n");
}

TEST(TextWriters, WriteNothingButTheHeaderWithoutPoints) {
  const Workspace ws;
  EXPECT_EQ(AsciiScanText(ScanDataOf(ws.Scan)), "");
  EXPECT_EQ(SiemensRawBytes(ScanDataOf(ws.Scan), ws.Settings.ConvertedTitle).size(), 316u);
  // The same size as with three points, since the rest is filled up in both cases.
  EXPECT_EQ(PhilipsRdBytes(ScanDataOf(ws.Scan)).size(), 534u);
  EXPECT_EQ(XdaScanText(ScanDataOf(ws.Scan)).substr(0, 41), kXdaFirstLine);
}

// A scan as if loaded from dir/name.
Workspace Loaded(const TempDir& dir, const std::string& name) {
  Workspace ws = ScanOf({10.0f, 20.0f, 30.0f});
  ws.Scan.Path = dir.File(name);
  // Fills the directory and stem from Path. The save commands build their target from these, so
  // later tests change Dir or Stem to steer the result. No file is created here.
  SplitPath(ws.Scan);
  // Marks the Workspace as holding a scan.
  ws.State.NoData = false;
  return ws;
}

TEST(SaveCommands, ChangedNameIsUsedForTheNextSave) {
  TempDir dir;
  Workspace ws = Loaded(dir, "scan.raw");
  ScriptedPlatform platform;
  platform.InputAnswers = {std::string("probe")};
  CMChangeFileName(ws, platform);
  ASSERT_EQ(platform.InputPrompts.size(), 1u);
  EXPECT_EQ(platform.InputPrompts[0], "Change file name:|\nEnter new name without extension:");
  // Only the stem is asked for, and the extension of the loaded file is kept.
  EXPECT_EQ(ws.Scan.Path, dir.File("probe.raw"));
  ASSERT_EQ(platform.Captions.size(), 1u);
  EXPECT_EQ(platform.Captions[0], MainCaption(ws));
  EXPECT_NE(platform.Captions[0].find(dir.File("probe.raw")), std::string::npos);
  CMSaveAsciiScan(ws, platform);
  // Three lines of 19 bytes, such as 10.000 and 10.000000 with their blanks and the CR LF.
  EXPECT_EQ(ReadBytes(dir.File("probe.asc")).size(), 3 * 19u);
  EXPECT_TRUE(platform.Messages.empty());
}

TEST(SaveCommands, NamesThatLeaveTheDirectoryAreRefused) {
  // Covers parent and subdirectories, the two dot names, an empty name, a backslash and a name of
  // 300 characters. Each must leave both stem and path as they were and show one message.
  for (const std::string& name :
       std::vector<std::string>{"../escape", "sub/name", "..", ".", "", "a\\b", std::string(300, 'n')}) {
    TempDir dir;
    Workspace ws = Loaded(dir, "scan.raw");
    ScriptedPlatform platform;
    platform.InputAnswers = {name};
    CMChangeFileName(ws, platform);
    EXPECT_EQ(ws.Scan.Stem, "scan") << name;
    EXPECT_EQ(ws.Scan.Path, dir.File("scan.raw")) << name;
    ASSERT_EQ(platform.Messages.size(), 1u) << name;
    EXPECT_EQ(platform.Messages[0].Caption, "ERROR!");
  }
  // A stem that could not name a file in its directory is refused at saving time too.
  TempDir dir;
  Workspace ws = Loaded(dir, "scan.raw");
  // Set directly, bypassing the check in the rename command.
  ws.Scan.Stem = "..";
  ScriptedPlatform platform;
  CMSaveXdaScan(ws, platform);
  ASSERT_EQ(platform.Messages.size(), 1u);
  // The stem and the extension .xda together would give this name.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "...xda"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(SaveCommands, ReplacingTheLoadedFileOrAnyOtherNeedsConsent) {
  TempDir dir;
  dir.Write("scan.raw", "the instrument's own file");
  dir.Write("scan.rd", "an older conversion");
  Workspace ws = Loaded(dir, "scan.raw");
  ScriptedPlatform platform;
  platform.MessageAnswers = {TMsgResult::No, TMsgResult::No};
  CMSaveSiemensRaw(ws, platform);
  CMSavePhilipsRd(ws, platform);
  ASSERT_EQ(platform.Messages.size(), 2u);
  EXPECT_EQ(platform.Messages[0].Text,
            dir.File("scan.raw") + "\nis the scan file you loaded.\nReplace it with the converted scan?");
  EXPECT_EQ(platform.Messages[1].Text, dir.File("scan.rd") + "\nalready exists.\nReplace it?");
  EXPECT_EQ(platform.Messages[0].Buttons, TMsgButtons::YesNoDefaultNo);
  EXPECT_EQ(ReadBytes(dir.File("scan.raw")).size(), std::string("the instrument's own file").size());
  EXPECT_EQ(ReadBytes(dir.File("scan.rd")).size(), std::string("an older conversion").size());

  platform.MessageAnswers = {TMsgResult::Yes};
  CMSaveSiemensRaw(ws, platform);
  EXPECT_EQ(ReadBytes(dir.File("scan.raw")), SiemensRawBytes(ScanDataOf(ws.Scan), ws.Settings.ConvertedTitle));

  CMSaveXdaScan(ws, platform);  // a new file: no question
  EXPECT_EQ(platform.Messages.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(dir.File("scan.xda")));
}

TEST(SaveCommands, FailedWriteIsReportedAndLeavesNoFile) {
  TempDir dir;
  Workspace ws = Loaded(dir, "scan.raw");
  // This directory doesn't exist, so the file can't be created.
  ws.Scan.Dir = dir.Path() + "missing/";
  ScriptedPlatform platform;
  CMSavePhilipsRd(ws, platform);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "Cannot write\n" + dir.Path() + "missing/scan.rd\nThe scan was not saved!");
  EXPECT_EQ(platform.Messages[0].Caption, "ERROR!");

  // The rename fails at the very end (a directory holds the name): no temporary file is left behind.
  TempDir other;
  // A directory under the target's name lets the temporary file be written but makes the final
  // rename fail.
  std::filesystem::create_directory(other.File("scan.asc"));
  Workspace inDir = Loaded(other, "scan.raw");
  // The name exists, so the command asks before it tries to write.
  platform.MessageAnswers = {TMsgResult::Yes};
  CMSaveAsciiScan(inDir, platform);
  // The platform is shared by both halves: the first failure, then the question about replacing,
  // then the second failure.
  ASSERT_EQ(platform.Messages.size(), 3u);
  EXPECT_EQ(platform.Messages[2].Text, "Cannot write\n" + other.File("scan.asc") + "\nThe scan was not saved!");
  // The one entry left is the directory made above; a temporary file would be a second.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.Path()), {}), 1);
}

}  // namespace
}  // namespace oreval
