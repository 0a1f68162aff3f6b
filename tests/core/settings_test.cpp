// The settings file: defaults, garbage values, the two ratio keys, the version check and the exit write.
#include "core/settings.h"

#include <gtest/gtest.h>

#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/startup.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// An unreadable file gives an empty string, the same as an empty file, so a text comparison fails
// instead of dereferencing a missing result.
std::string ReadText(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The temporary directory starts without a settings file, so the first checks see the defaults.
// The exact text compared after the write pins the key order, the CRLF line ends and the six
// decimals of the floating-point keys.
TEST(Settings, MissingFileGivesDefaultsAndExitWritesVersionAndSevenKeys) {
  TempDir dir;
  Workspace ws;
  ws.Settings.StartDir = dir.Path();
  ScriptedPlatform platform;
  FinishStartup(ws, platform);
  EXPECT_EQ(ws.Scan.FileFormat, 2);
  EXPECT_EQ(ws.Settings.Iterations, 12);
  EXPECT_EQ(ws.Settings.MaxTotalIterations, 50);
  EXPECT_FLOAT_EQ(ws.Settings.Convergence, 0.0005f);
  EXPECT_FLOAT_EQ(ws.Settings.MinimumPearsonExponent, 0.8f);
  EXPECT_FLOAT_EQ(ws.Settings.MinimumFwhm, 0.03f);
  EXPECT_FLOAT_EQ(ws.Settings.MaxCountRate, 3000000.0f);
  EXPECT_EQ(ws.Settings.ConvertedTitle, "Oreval converted file");
  // The mean counts the first wavelength twice: (3.081124 + 1.544390) / 3 = 1.541838.
  EXPECT_FLOAT_EQ(ws.Scan.LambdaMean, (2 * 1.540562f + 1.544390f) / 3);
  ASSERT_EQ(platform.HelpRequests.size(), 1u);
  EXPECT_EQ(platform.HelpRequests[0], std::make_pair(THelpRequest::Context, 18));

  ASSERT_TRUE(WriteSettings(ws));
  EXPECT_EQ(ReadText(SettingsPath(ws)),
            "[Oreval]\r\nVersion=1.2\r\nFileFormat=2\r\nIterations=12\r\nMaxTotalIterations=50\r\n"
            "Convergence=0.000500\r\nLambda1=1.540562\r\nLambda2=1.544390\r\nLambda2/Lambda1=0.500000\r\n");

  // The next start finds "1.2" and opens no help.
  ScriptedPlatform second;
  CheckSettingsVersion(ws, second);
  EXPECT_TRUE(second.HelpRequests.empty());
}

// Numbers are taken from the start of the text and the rest is dropped, so "  7x" gives 7, while
// "abc" gives 0 and not the default of 12.
TEST(Settings, ValuesAreReadAsAtofAndAtolDo) {
  TempDir dir;
  dir.Write("oreval.ini",
            "; kept comment\n[Oreval]\nIterations=abc\nMaxTotalIterations=  7x\nConvergence=1e-3\n"
            "Lambda1=0.709300\nLambda2/Lambda1=0.6\nFileFormat=9\nVersion=1.20\nUnknownKey=keep me\n"
            "[   Oreval]\nrawstring=My title\n[Other]\nx=1\n");
  Workspace ws;
  ws.Settings.StartDir = dir.Path();
  ReadSettings(ws);
  EXPECT_EQ(ws.Settings.Iterations, 0);
  EXPECT_EQ(ws.Settings.MaxTotalIterations, 7);
  EXPECT_FLOAT_EQ(ws.Settings.Convergence, 0.001f);
  EXPECT_FLOAT_EQ(ws.Scan.Lambda1, 0.7093f);
  EXPECT_FLOAT_EQ(ws.Scan.Lambda2Lambda1, 0.5f) << "Lambda2/Lambda1 is written, never read";
  EXPECT_EQ(ws.Scan.FileFormat, 9);
  EXPECT_EQ(ws.Settings.ConvertedTitle, "My title");

  ScriptedPlatform platform;
  // The version is compared as text. Compared as numbers, 1.20 and 1.2 would be equal and no help
  // would open.
  CheckSettingsVersion(ws, platform);
  EXPECT_EQ(platform.HelpRequests.size(), 1u) << "1.20 is not 1.2";
  // Writing replaces the values of known keys and keeps the comment, the unknown key and the
  // foreign section. The input ends its lines with LF, the output with CRLF.
  ASSERT_TRUE(WriteSettings(ws));
  const std::string text = ReadText(SettingsPath(ws));
  for (const char* kept :
       {"; kept comment", "UnknownKey=keep me", "[Other]\r\nx=1", "rawstring=My title", "Version=1.2\r\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  EXPECT_NE(text.find("Iterations=0\r\n"), std::string::npos);
}

TEST(Settings, CommandLineFormatWinsAndRawstringNeedsItsBlanks) {
  TempDir dir;
  dir.Write("oreval.ini", "[Oreval]\nFileFormat=9\nrawstring=not here\n");
  Workspace ws;
  ws.Settings.StartDir = dir.Path();
  ws.Scan.FileFormat = 3;
  // This flag lets the 3 set beforehand survive the 9 in the file.
  ws.State.FileFormatFromCommandLine = true;
  ReadSettings(ws);
  EXPECT_EQ(ws.Scan.FileFormat, 3);
  EXPECT_EQ(ws.Settings.ConvertedTitle, "Oreval converted file");
}

// The title is cut to 79 characters and the wavelength text to 19, which is "1." and 17 digits.
TEST(Settings, LongValuesAreCut) {
  TempDir dir;
  dir.Write("oreval.ini",
            "[Oreval]\nLambda1=1.23456789012345678901234\n[   Oreval]\nrawstring=" + std::string(100, 'T') + "\n");
  Workspace ws;
  ws.Settings.StartDir = dir.Path();
  ReadSettings(ws);
  EXPECT_EQ(ws.Settings.ConvertedTitle.size(), 79u);
  EXPECT_EQ(ReadSettingText(ws, "Lambda1", ""), "1.23456789012345678");
}

// Section and key names match without regard to case, and blanks around keys and values are
// dropped. Blanks inside the brackets belong to the section name, so the two sections here stay
// distinct.
TEST(IniFile, KeysIgnoreCaseAndBlanksSectionsKeepTheirBlanks) {
  const TIniFile ini("[oreval]\r\n  lambda1 =  1.5 \r\n[   Oreval]\r\nrawstring=t\r\n");
  EXPECT_EQ(ini.Get("Oreval", "Lambda1").value_or(""), "1.5");
  EXPECT_FALSE(ini.Get("Oreval", "rawstring"));
  EXPECT_EQ(ini.Get("   Oreval", "RAWSTRING").value_or(""), "t");
}

}  // namespace
}  // namespace oreval
