// Runs the built oreval-batch executable the way a user does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/cli/run_tool.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::RunTool;
using testing::TToolRun;

// Writes small scan and settings files into a temporary directory, runs the info command there and
// checks the exit status and the printed text. The parameterised cases at the end fix the meaning
// of the status: 0 for success and help, 1 for a file that cannot be loaded, 2 for arguments that
// are not accepted. A fresh directory per test keeps a settings file of one test from steering
// another.
TEST(BatchInfo, PrintsTheHeaderAndExactlyTheLoadedPoints) {
  testing::TempDir dir;
  dir.Write("a.xy", "10 100\n10.02 120\n10.04 130\n10.06 110\n10.08 90\n");
  const TToolRun run = RunTool(dir.Path(), "info a.xy --format 3 --points");
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("Count\t5\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("LastAngle\t10.04\n"), std::string::npos);
  EXPECT_NE(run.Out.find("Lambda1\t1.540562\n"), std::string::npos);
  const std::string points = "10\t100\n10.02\t120\n10.04\t130\n10.06\t110\n10.08\t90\n";
  // Without this check a short output would make the start position below wrap around, and substr
  // would throw.
  ASSERT_GE(run.Out.size(), points.size());
  // Comparing the tail, instead of searching for it, also proves that nothing is printed after the
  // last point.
  EXPECT_EQ(run.Out.substr(run.Out.size() - points.size()), points);
}

TEST(BatchInfo, FormatComesFromTheContentThenFromTheSettingsFile) {
  testing::TempDir dir;
  dir.Write("a.xy", "10 100\n10.02 120\n10.04 130\n10.06 110\n");
  // The settings say 2 while the content is two-column, so a printed 3 shows that the content was
  // asked first.
  dir.Write("oreval.ini", "[Oreval]\nFileFormat=2\n");
  const TToolRun recognised = RunTool(dir.Path(), "info a.xy");
  EXPECT_EQ(recognised.Status, 0) << recognised.Out;
  EXPECT_NE(recognised.Out.find("Format\t3 (two-column ASCII)"), std::string::npos) << recognised.Out;
  // One pair is too little to recognise: the settings' format decides.
  dir.Write("b.xy", "10 100\n");
  const TToolRun run = RunTool(dir.Path(), "info b.xy");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Out.find("b.xy: not loaded"), std::string::npos) << "errors name the file: " << run.Out;
  // The same single pair loads once the named settings file gives format 3 in place of the 2 in
  // oreval.ini.
  dir.Write("other.ini", "[Oreval]\nFileFormat=3\n");
  EXPECT_EQ(RunTool(dir.Path(), "info b.xy --settings other.ini").Status, 0);
}

TEST(BatchInfo, NeverWritesTheSettingsFile) {
  testing::TempDir dir;
  dir.Write("a.xy", "10 100\n10.02 120\n10.04 130\n10.06 110\n");
  RunTool(dir.Path(), "info a.xy --format 3");
  // Opening for reading never creates the file, so a null result means that the run left none
  // behind.
  FILE* f = std::fopen(dir.File("oreval.ini").c_str(), "r");
  EXPECT_EQ(f, nullptr);
  if (f) std::fclose(f);
}

struct UsageCase {
  const char* Name;
  const char* Arguments;
  int Status;
};

class BatchUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BatchUsage, ExitStatus) {
  testing::TempDir dir;
  // This file exists in every case, so NoData fails on its content, whereas missing.xy is never
  // written.
  dir.Write("empty.xy", "no numbers here\n");
  EXPECT_EQ(RunTool(dir.Path(), GetParam().Arguments).Status, GetParam().Status);
}

// No file "a" exists either, yet the two option cases expect 2 and not 1: the arguments must be
// checked before the file is opened.
INSTANTIATE_TEST_SUITE_P(Cases, BatchUsage,
                         ::testing::Values(UsageCase{"NoCommand", "", 2}, UsageCase{"UnknownCommand", "frobnicate", 2},
                                           UsageCase{"Help", "--help", 0}, UsageCase{"InfoHelp", "info --help", 0},
                                           UsageCase{"UnknownOption", "info a --bogus", 2},
                                           UsageCase{"BadFormat", "info a --format 99", 2},
                                           UsageCase{"MissingFile", "info missing.xy --format 3", 1},
                                           UsageCase{"NoData", "info empty.xy --format 3", 1}),
                         CaseName{});

}  // namespace
}  // namespace oreval
