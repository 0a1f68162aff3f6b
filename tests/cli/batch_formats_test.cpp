// `info --points` on a file of every format: exactly the entries the load filled, first point first.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/file_io.h"
#include "tests/cli/run_tool.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

struct FormatCase {
  const char* Name;
  const char* File;  // tests/data fixture, or a shared instrument file when Shared is set
  bool Shared;
  int Format;
  int Count;
  const char* FirstPoint;  // the first angle<TAB>intensity line (the xylib readings agree where they exist)
};

class BatchInfoFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(BatchInfoFormats, PrintsExactlyTheLoadedPoints) {
  const FormatCase& c = GetParam();
  const std::string path = c.Shared ? testing::SharedScanPath(c.File) : testing::FixturePath(c.File);
  if (path.empty()) GTEST_SKIP() << "shared instrument files are not here";
  testing::TempDir dir;
  const testing::TToolRun run =
      testing::RunTool(dir.Path(), "info '" + path + "' --points --format " + std::to_string(c.Format), false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("Count\t" + std::to_string(c.Count) + "\n"), std::string::npos) << run.Out;
  // Header lines have a name before the tab; point lines start with a digit or a sign.
  std::istringstream lines(run.Out);
  std::string line, first;
  int points = 0;
  while (std::getline(lines, line))
    if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) {
      if (points++ == 0) first = line;
    }
  EXPECT_EQ(points, c.Count);
  EXPECT_EQ(first, c.FirstPoint);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BatchInfoFormats,
    ::testing::Values(FormatCase{"Dfa", "text_20deg.dfa", false, 1, 3, "20.01\t10"},
                      FormatCase{"Asc", "text_10to20.asc", false, 13, 20, "10\t100"},
                      FormatCase{"Pd3", "text_sample.pd3", false, 4, 10, "10\t1"},
                      FormatCase{"Zds", "text_sample.zds", false, 5, 4, "5\t7"},
                      FormatCase{"Cri", "text_four_pairs.cri", false, 6, 4, "10\t100"},
                      FormatCase{"Tru", "text_sample.tru", false, 7, 2, "10.5\t5000"},
                      FormatCase{"Mdi", "text_sample.mdi", false, 11, 13, "10.02\t1000"},
                      FormatCase{"MacDiff", "text_sample.dif", false, 12, 4, "10\t258"},
                      FormatCase{"Xda", "text_25_values.xda", false, 14, 25, "10\t100"},
                      FormatCase{"SiemensRaw2", "raw_gen2_RAW2/ZINCITE_brk_raw2.raw", true, 2, 7251, "5\t222"},
                      FormatCase{"PhilipsRd", "philips_rd_V3RD/Sample2.rd", true, 9, 877, "4.98\t660.49"},
                      FormatCase{"PhilipsUdf", "philips_udf/sample2.udf", true, 8, 876, "5\t665"},
                      FormatCase{"Stoe", "stoe_RAW_1/stoe_aimat.raw", true, 10, 5404, "10\t4213"},
                      FormatCase{"Xrdml", "xrdml/XRD-918-16_10.xrdml", true, 15, 5027, "4.006565\t1305"},
                      FormatCase{"Raw4", "raw_v4_RAW4.00/TiO2.raw", true, 2, 1647, "10\t557"},
                      FormatCase{"Brml", "modern_two_routes.brml", false, 16, 3, "20\t50"},
                      FormatCase{"Rasx", "modern_three_points.rasx", false, 17, 3, "10\t100"}),
    CaseName{});

// --block K takes another scan of a file holding several; info says how many there are.
TEST(BatchBlocks, InfoListsTheBlocksAndLoadsTheOneAskedFor) {
  testing::TempDir dir;
  const std::string brml = "'" + testing::FixturePath("modern_two_routes.brml") + "'";
  const testing::TToolRun first = testing::RunTool(dir.Path(), "info " + brml + " --points", false);
  ASSERT_EQ(first.Status, 0) << first.Out;
  EXPECT_NE(first.Out.find("Blocks\t2\n"), std::string::npos) << first.Out;
  EXPECT_NE(first.Out.find("Count\t3\n"), std::string::npos) << first.Out;
  const testing::TToolRun second = testing::RunTool(dir.Path(), "info " + brml + " --points --block 2", false);
  ASSERT_EQ(second.Status, 0) << second.Out;
  EXPECT_NE(second.Out.find("Count\t1\n"), std::string::npos) << second.Out;
  EXPECT_NE(second.Out.find("\n5\t1\n"), std::string::npos) << second.Out;
  EXPECT_NE(testing::RunTool(dir.Path(), "info " + brml + " --block 3").Status, 0);
  EXPECT_NE(testing::RunTool(dir.Path(), "info " + brml + " --block 0").Status, 0);
  const testing::TToolRun converted =
      testing::RunTool(dir.Path(), "convert " + brml + " --block 2 --to asc -o '" + dir.File("two.asc") + "'");
  ASSERT_EQ(converted.Status, 0) << converted.Out;
  const auto written = ReadWholeFile(dir.File("two.asc"));
  ASSERT_TRUE(written);
  EXPECT_EQ(std::string(written->begin(), written->end()), "  5.000 1.000000\r\n");
}

// Conversion is read → write: the first and last points of scans held from a step after the start survive,
// the format comes from the content, and a layout that cannot hold the scan says so.
TEST(BatchConvert, KeepsEveryPointAndWarnsWhenTheFileWillNotReadBack) {
  testing::TempDir dir;
  for (const char* to : {"raw", "rd", "asc", "xda"}) {
    SCOPED_TRACE(to);
    const std::string out = dir.File(std::string("dfa.") + to);
    const testing::TToolRun run = testing::RunTool(
        dir.Path(), "convert '" + testing::FixturePath("text_20deg.dfa") + "' --to " + to + " -o '" + out + "'");
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(run.Out.find("warning"), std::string::npos) << run.Out;
    const testing::TToolRun info = testing::RunTool(dir.Path(), "info '" + out + "' --points");
    ASSERT_EQ(info.Status, 0) << info.Out;
    EXPECT_NE(info.Out.find("Count\t3\n"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("\n20.01\t"), std::string::npos) << "the first point " << info.Out;
    EXPECT_NE(info.Out.find("\n20.03\t"), std::string::npos) << "the last point " << info.Out;
  }
  dir.Write("small.xy", "10 1.1\n10.02 1.3\n10.04 1.2\n10.06 1.4\n10.08 1.25\n");
  const testing::TToolRun small = testing::RunTool(dir.Path(), "convert small.xy --to xda");
  EXPECT_EQ(small.Status, 0) << small.Out;
  EXPECT_NE(small.Out.find("warning: small.xda: will not read back as the scan"), std::string::npos) << small.Out;
}

}  // namespace
}  // namespace oreval
