// The load driver around the pure readers: a refused file that another format recognises is offered as that
// format, a file named on the command line without a format loads as what its content shows, and a commit
// leaves nothing of the previous scan.
#include "scanio/load_driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/file_io.h"
#include "display/scales.h"
#include "scanio/damage_hint.h"
#include "scanio/format_table.h"
#include "scanio/writers.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// A RAW2 file of 30 points written by this program.
std::string WriteRaw2(const TempDir& dir, const std::string& name) {
  TScanData scan;
  // The angles run from 20.00 to 21.45. The caller picks the file name, so a test can give this
  // RAW content an extension that belongs to another format.
  for (int i = 0; i < 30; ++i) scan.Add(static_cast<float>(20 + 0.05 * i), static_cast<float>(300 + i));
  scan.Step = 0.05f;
  const auto bytes = SiemensRawBytes(scan, "t");
  // Building the string from the iterators keeps zero bytes, which a conversion from a C string
  // would stop at.
  dir.Write(name, std::string(bytes.begin(), bytes.end()));
  return dir.File(name);
}

class LoadDriver : public ::testing::Test {
 protected:
  TempDir Dir;
  Workspace Ws;
  ScriptedPlatform Platform;
};

TEST_F(LoadDriver, ARefusedFileIsOfferedAsTheFormatItsContentShows) {
  const std::string path = WriteRaw2(Dir, "scan.rd");
  // Both answers run on the same workspace, with No first. The Yes round therefore also shows that
  // a load clears the NoData left by the refused one.
  for (const TMsgResult answer : {TMsgResult::No, TMsgResult::Yes}) {
    // Code 9 is the PHILIPS RD reader, which must refuse the RAW2 content before the driver can
    // offer the other format.
    Ws.Scan.FileFormat = 9;
    // The platform collects messages over its lifetime, so without this the second round would
    // count two.
    Platform.Messages.clear();
    Platform.MessageAnswers = {answer};
    LoadDroppedFile(Ws, Platform, path);
    ASSERT_EQ(Platform.Messages.size(), 1u);
    EXPECT_EQ(Platform.Messages[0].Text, path +
                                             "\nis not a PHILIPS RD file, but it looks like a SIEMENS DIFFRAC-AT raw "
                                             "file.\nLoad it as SIEMENS DIFFRAC-AT raw?");
    EXPECT_EQ(Platform.Messages[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Ws.Scan.FileFormat, 9) << "the chosen format stays";
    if (answer == TMsgResult::No) {
      EXPECT_EQ(Ws.State.NoData, 1);
      EXPECT_EQ(Ws.State.StatusText, PaddedStatus(path + " was not loaded  <F5>"));
    } else {
      EXPECT_EQ(Ws.State.NoData, 0);
      EXPECT_EQ(Ws.Scan.Count, 30);
      EXPECT_FLOAT_EQ(Ws.Scan.Angles[29], 21.45f);
    }
  }
}

TEST_F(LoadDriver, ACommandLineFileWithoutAFormatLoadsAsItsContentShows) {
  const std::string path = WriteRaw2(Dir, "scan.dat");
  // The same file and the same format code 3 in both cases; what differs is whether the user named
  // the format. If not, the content decides and the scan loads. If so, the format is kept to, the
  // file is refused and the offer is declined.
  const struct {
    const char* Name;
    bool FormatGiven;
    int Format;
    bool NoData;
  } cases[] = {{"no -t", false, 3, 0}, {"-t 3", true, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Workspace ws;
    ScriptedPlatform platform;
    ws.State.PaintHold = false;
    ws.State.StartupLoad = 2;
    ws.Scan.Path = path;
    ws.Scan.FileFormat = c.Format;
    ws.State.FileFormatFromCommandLine = c.FormatGiven;
    if (c.FormatGiven) platform.MessageAnswers = {TMsgResult::No};  // the offer to read it as SIEMENS
    // The load is passed in as a callback, so CMLoadNew works on this case's own workspace and
    // platform.
    FirstPaintLoad(ws, {}, [&] { CMLoadNew(ws, platform); });
    EXPECT_EQ(ws.State.NoData, c.NoData);
    // The code stays 3 even where the file was read as RAW: recognising the content does not
    // change the chosen format.
    EXPECT_EQ(ws.Scan.FileFormat, c.Format);
    EXPECT_FALSE(ws.State.FormatByContent) << "for one load only";
  }
}

TEST_F(LoadDriver, ACommitLeavesNothingOfThePreviousScanAndTakesOnlyTheValuesTheFileCarries) {
  // Both arrays are filled to their ends, so an entry the commit leaves alone shows as 777.
  std::fill(Ws.Scan.Angles.begin(), Ws.Scan.Angles.end(), 777.0f);
  std::fill(Ws.Scan.Intensities.begin(), Ws.Scan.Intensities.end(), 777.0f);
  Ws.Scan.Lambda1 = 1.7f;
  Ws.State.DispYMax = 123;
  TScanData scan;
  scan.Add(10, 1);
  scan.Add(10.1f, 2);
  scan.FirstAngle = 10;
  scan.LastAngle = 10.1f;
  scan.Step = 0.1f;
  // Lambda2 is set here, while Lambda1 and DispYMax are left unset. The commit must replace the
  // first and keep the workspace's own 1.7 and 123 for the other two.
  scan.Lambda2 = 1.6f;
  CommitScanLoad(Ws, Platform, Dir.File("x.xy"), scan);
  EXPECT_EQ(Ws.Scan.Count, 2);
  EXPECT_EQ(Ws.Scan.Intensities[1], 2.0f);
  EXPECT_EQ(Ws.Scan.Angles[2], 0.0f);
  // The maximum covers everything from entry 2 to the end of the array, so a single 777 left
  // anywhere behind the two points fails the test.
  EXPECT_EQ(*std::max_element(Ws.Scan.Intensities.begin() + 2, Ws.Scan.Intensities.end()), 0.0f);
  EXPECT_EQ(Ws.Scan.Lambda1, 1.7f);
  EXPECT_EQ(Ws.Scan.Lambda2, 1.6f);
  EXPECT_EQ(Ws.State.DispYMax, 123.0f);
  EXPECT_EQ(Ws.State.NoData, 0);
  EXPECT_EQ(Ws.Scan.Stem, "x");
  EXPECT_TRUE(Platform.Messages.empty());
}

// A damaged BRML (an archive cut short) loaded with the two-column format chosen: no format recognises it, and
// the refusal says it looks damaged and what it starts as, not only that no pairs were found.
TEST_F(LoadDriver, ARefusedFileNoFormatRecognisesSaysWhatItLooksLike) {
  const auto brml = ReadWholeFile(testing::FixturePath("modern_two_routes.brml"));
  ASSERT_TRUE(brml);
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Hint;
  } cases[] = {
      {"cut.brml", std::string(brml->begin(), brml->begin() + 300), "It starts as a zip archive"},
      {"notes.xml", "<?xml version=\"1.0\"?>\n<!-- x -->\n<n:notes xmlns:n=\"a\"/>",
       "root element <notes>, which no scan format uses"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Dir.Write(c.Name, c.Bytes);
    ASSERT_FALSE(RecognisedFormat(std::vector<uint8_t>(c.Bytes.begin(), c.Bytes.end())));
    Ws.Scan.FileFormat = 3;
    Ws.Scan.DialogName = Dir.File(c.Name);
    Platform.Messages.clear();
    EXPECT_FALSE(ReadScanFile(Ws, Platform));
    ASSERT_EQ(Platform.Messages.size(), 1u);
    EXPECT_NE(Platform.Messages[0].Text.find(c.Hint), std::string::npos) << Platform.Messages[0].Text;
  }
  EXPECT_EQ(DamagedFileHint(std::vector<uint8_t>{'1', ' ', '2', '\n'}), "") << "a plain text file gets no hint";
}

// A truncated file: its header declares 30 points from 20° to 21.45°, the file holds 10. The plot and F7 show
// the points read, not the header's range.
TEST_F(LoadDriver, ATruncatedScanShowsTheRangeOfThePointsRead) {
  const std::string whole = WriteRaw2(Dir, "whole.raw");
  const auto bytes = ReadWholeFile(whole);
  ASSERT_TRUE(bytes);
  Dir.Write("cut.raw", std::string(bytes->begin(), bytes->end() - 20 * 4));
  Ws.Scan.FileFormat = 2;
  Ws.Scan.DialogName = Dir.File("cut.raw");
  Platform.MessageAnswers.clear();
  ASSERT_TRUE(ReadScanFile(Ws, Platform));
  ASSERT_EQ(Ws.Scan.Count, 10);
  EXPECT_FLOAT_EQ(Ws.Scan.FirstAngle, 20.0f);
  EXPECT_FLOAT_EQ(Ws.Scan.LastAngle, Ws.Scan.Angles[9]);
  EXPECT_NEAR(Ws.Scan.LastAngle, 20.45f, 1e-4);
  ASSERT_FALSE(Platform.Messages.empty()) << "the missing points are reported";
  Ws.State.DispXMin = 5;
  Ws.State.DispXMax = 100;
  CMAdjustDisplay(Ws, Platform);
  EXPECT_FLOAT_EQ(Ws.State.DispXMin, 20.0f);
  EXPECT_FLOAT_EQ(Ws.State.DispXMax, Ws.Scan.Angles[9]);

  // A single point keeps the range its header declares.
  TScanData one;
  one.Add(30, 5);
  one.FirstAngle = 30;
  one.LastAngle = 40;
  EXPECT_EQ(RangeOfPoints(one), (std::pair<float, float>{30, 40}));
}

}  // namespace
}  // namespace oreval
