// The command-line rules and the start-up order of settings against the command line.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/startup.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

// Checks how command-line arguments end up in a Workspace, and in what order start-up lets the
// settings file, a restored fit and the command line overwrite one another. The table cases hand
// one argument string to ParseCommandLine and compare the whole outcome, including the fields that
// must stay as they were. The Startup tests call the steps in their real order: directory and
// command line, then the first paint, then FinishStartup, which reads the settings. Scripted
// callbacks and a scripted platform take the place of file loading and windows.
struct CommandLineCase {
  const char* Name;
  const char* Arguments;
  const char* Path;  // expected Path
  int StartupLoad;
  int FileFormat;
  bool FormatFromCommandLine;
  const char* StartDir;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, SetsPathFormatAndDirectory) {
  const CommandLineCase& c = GetParam();
  Workspace ws;
  ws.Settings.StartDir = "/home/u/";
  // Path starts out as the directory, so a case that names no file must still show /home/u/.
  ws.Scan.Path = "/home/u/";
  ParseCommandLine(ws, std::string(c.Arguments));
  EXPECT_EQ(ws.Scan.Path, c.Path);
  EXPECT_EQ(ws.State.StartupLoad, c.StartupLoad);
  EXPECT_EQ(ws.Scan.FileFormat, c.FileFormat);
  EXPECT_EQ(ws.State.FileFormatFromCommandLine, c.FormatFromCommandLine);
  EXPECT_EQ(ws.Settings.StartDir, c.StartDir);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CommandLine,
    ::testing::Values(CommandLineCase{"Empty", "", "/home/u/", 0, 2, false, "/home/u/"},
                      CommandLineCase{"BareFile", "scan.raw", "scan.raw", 2, 2, false, "/home/u/"},
                      CommandLineCase{"FormatAndFile", "-t 3 -f /data/a.xy", "/data/a.xy", 2, 3, true, "/home/u/"},
                      CommandLineCase{"FileThenFormat", "scan.raw -t 3", "scan.raw", 2, 3, true, "/home/u/"},
                      CommandLineCase{"LastFileWins", "-f a.raw -f b.raw", "b.raw", 2, 2, false, "/home/u/"},
                      CommandLineCase{"UnknownOptionConsumesItsArgument", "-x 5", "/home/u/", 0, 2, false, "/home/u/"},
                      CommandLineCase{"FileAfterAnUnknownOption", "-x 5 c.raw", "c.raw", 2, 2, false, "/home/u/"},
                      CommandLineCase{"FileAfterTheDirectory", "-d /work scan.xy", "scan.xy", 2, 2, false, "/work/"},
                      CommandLineCase{"OnlyTheFirstFileLoads", "a.xy -d /work b.xy", "a.xy", 2, 2, false, "/work/"},
                      CommandLineCase{"Directory", "-d /work", "/home/u/", 0, 2, false, "/work/"},
                      CommandLineCase{"RootDirectoryGetsNoSecondSlash", "-d /", "/home/u/", 0, 2, false, "/"},
                      CommandLineCase{"FormatNotANumber", "-t abc", "/home/u/", 0, 0, true, "/home/u/"},
                      CommandLineCase{"ArgumentJoinedToLetter", "-t14 -fscan.xda", "scan.xda", 2, 14, true,
                                      "/home/u/"}),
    CaseName{});

TEST(Startup, DirectoryOptionChoosesTheSettingsFile) {
  testing::TempDir dir;
  dir.Write("oreval.ini", "[Oreval]\nLambda1=2.28970\nVersion=1.2\n");
  Workspace ws;
  std::string noSlash = dir.Path();
  // TempDir paths end in a slash; removing it shows that start-up puts it back.
  noSlash.pop_back();
  // The first directory does not exist, so the settings can only have been found through -d.
  ReadStartupDirectoryAndCommandLine(ws, "/nonexistent/place", {"-d", noSlash});
  EXPECT_EQ(ws.Settings.StartDir, dir.Path());
  EXPECT_EQ(SettingsPath(ws), dir.File("oreval.ini"));
  testing::ScriptedPlatform platform;
  FinishStartup(ws, platform);
  EXPECT_FLOAT_EQ(ws.Scan.Lambda1, 2.2897f);
  EXPECT_TRUE(platform.HelpRequests.empty());
}

TEST(Startup, SettingsReadAfterTheFirstPaintWinOverTheRestoredFit) {
  testing::TempDir dir;
  dir.Write("oreval.ini", "[Oreval]\nLambda1=1.5\nFileFormat=9\n");
  Workspace ws;
  ReadStartupDirectoryAndCommandLine(ws, dir.Path(), {});
  // FirstPaintLoad does nothing while PaintHold is set, as it is in a new Workspace.
  ws.State.PaintHold = false;
  bool restored = false;
  // The restore of the last fit brings other wavelengths; the settings read afterwards replace them.
  EXPECT_TRUE(FirstPaintLoad(
      ws,
      [&] {
        restored = true;
        ws.Scan.Lambda1 = 1.7f;
        ws.Scan.FileFormat = 3;
      },
      nullptr));
  testing::ScriptedPlatform platform;
  FinishStartup(ws, platform);
  EXPECT_TRUE(restored);
  EXPECT_EQ(ws.State.StartupLoad, 1);
  // The restore had set 1.7 and format 3, so 1.5 and 9 prove that the settings were read after it.
  EXPECT_FLOAT_EQ(ws.Scan.Lambda1, 1.5f);
  EXPECT_EQ(ws.Scan.FileFormat, 9);
  // The mean weights Lambda1 twice: (2 × 1.5 + 1.544390) / 3 = 1.514797. It must follow the new
  // Lambda1, not the restored one.
  EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, (2 * 1.5f + 1.544390f) / 3);
}

TEST(Startup, FirstPaintLoadsTheNamedFileOnceAndNotWhileHeld) {
  Workspace ws;
  ParseCommandLine(ws, std::string("scan.xy"));
  int loads = 0;
  // This call comes while painting is still held, and it must not use up the one load that the
  // later calls share.
  EXPECT_FALSE(FirstPaintLoad(ws, nullptr, [&] { ++loads; }));
  ws.State.PaintHold = false;
  FirstPaintLoad(ws, nullptr, [&] { ++loads; });
  FirstPaintLoad(ws, nullptr, [&] { ++loads; });
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(ws.State.FileNameGiven, 1);
}

TEST(SplitPath, SplitsDirectoryStemAndExtension) {
  TScan scan;
  // Only the last dot starts the extension; the earlier ones stay in the stem, and the blank in
  // the directory is kept.
  scan.Path = "/data/run 1/sample.long.name.raw";
  SplitPath(scan);
  EXPECT_EQ(scan.Drive, "");
  EXPECT_EQ(scan.Dir, "/data/run 1/");
  EXPECT_EQ(scan.Stem, "sample.long.name");
  EXPECT_EQ(scan.Ext, ".raw");
  // The same scan is used again, so the empty Dir and Ext show that parts of the earlier path are
  // cleared.
  scan.Path = "noext";
  SplitPath(scan);
  EXPECT_EQ(scan.Dir, "");
  EXPECT_EQ(scan.Stem, "noext");
  EXPECT_EQ(scan.Ext, "");
}

}  // namespace
}  // namespace oreval
