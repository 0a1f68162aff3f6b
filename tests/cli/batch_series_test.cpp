// The series subcommand over frames with a known law: sequential and parallel chains, the order keys, the
// status columns, HDF5/NeXus stacks, the plot, and sequential shards merged with their seams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/numtext.h"
#include "tests/cli/run_tool.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::RunTool;
using testing::TToolRun;

// Frame k: a split Pearson VII at 28 + 0.004 k with half widths 0.05 + 0.0005 k on a sloped background;
// flat: the background alone.
std::string LawScan(int k, bool flat = false) {
  const double position = 28.0 + 0.004 * k, w = 0.05 + 0.0005 * k, m = 1.5;
  std::string text;
  for (int i = 0; i <= 400; ++i) {
    const double x = 26 + 0.01 * i, u = (x - position) / w;
    const double peak = flat ? 0 : 5000 / std::pow(1 + u * u * (std::pow(2.0, 1 / m) - 1), m);
    text += CFormat("%.3f %.4f\n", x, peak + 50 + 2 * (x - 26));
  }
  return text;
}

std::vector<std::vector<std::string>> Rows(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
    rows.push_back(fields);
  }
  return rows;
}

std::string FileText(const testing::TempDir& dir, const std::string& name) {
  std::ifstream in(dir.File(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes f1.xy .. f<count>.xy (flatFrame holds no peak) and f1.fit fitted to f1; returns the names, last first.
std::string LawSeries(const testing::TempDir& dir, int count, int flatFrame = 0) {
  std::string reversed;
  for (int k = count; k >= 1; --k) {
    dir.Write("f" + std::to_string(k) + ".xy", LawScan(k, k == flatFrame));
    reversed += " f" + std::to_string(k) + ".xy";
  }
  EXPECT_EQ(RunTool(dir.Path(), "fit f1.xy --format 3 --range 26.5 29.5 --peak 28.0").Status, 0);
  return reversed;
}

TEST(BatchSeriesModes, BothModesRecoverTheLawInNameOrder) {
  testing::TempDir dir;
  const std::string reversed = LawSeries(dir, 24);
  for (const std::string mode : {"--sequential", "-j 2"}) {
    const TToolRun run =
        RunTool(dir.Path(), "series --format 3 --from f1.fit --order-by name " + mode + reversed, false);
    ASSERT_EQ(run.Status, 0) << mode << "\n" << run.Out;
    const auto rows = Rows(run.Out);
    ASSERT_EQ(rows.size(), 24u) << mode;
    for (int k = 1; k <= 24; ++k) {
      const auto& r = rows[static_cast<std::size_t>(k - 1)];
      ASSERT_EQ(r.size(), 17u) << "stem, twelve columns of oreval.dat, stop reason, chi-square, iterations, status";
      EXPECT_EQ(r[0], "f" + std::to_string(k)) << mode << ": ordered by the number in the name";
      EXPECT_NEAR(AtoF(r[1]), 28.0 + 0.004 * k, 2e-4) << mode << " frame " << k;
      EXPECT_NEAR(AtoF(r[6]), 0.05 + 0.0005 * k, 2e-4) << mode << " frame " << k;
      EXPECT_EQ(r[13], "converged");
      EXPECT_GT(AtoF(r[15]), 0) << "iterations";
      EXPECT_EQ(r[16], "ok");
    }
  }
  const TToolRun unordered = RunTool(dir.Path(), "series --format 3 --from f1.fit --order-by temperature f1.xy");
  EXPECT_EQ(unordered.Status, 2);
  EXPECT_NE(unordered.Out.find("f1.xy: no value of 'temperature' to order by"), std::string::npos) << unordered.Out;
}

// A frame without its peak is flagged; the chain goes on from the last good frame, not from the failure.
TEST(BatchSeriesModes, AFailedFrameIsFlaggedAndTheNextStartsFromTheLastGood) {
  testing::TempDir dir;
  LawSeries(dir, 8, 5);
  std::string inOrder;
  for (int k = 1; k <= 8; ++k) inOrder += " f" + std::to_string(k) + ".xy";
  const TToolRun run = RunTool(dir.Path(), "series --format 3 --from f1.fit --sequential -o t.tsv" + inOrder);
  EXPECT_EQ(run.Status, 1) << run.Out;
  EXPECT_NE(run.Out.find("f5.xy: a fitted peak left the range"), std::string::npos) << run.Out;
  const auto rows = Rows(FileText(dir, "t.tsv"));
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[4][16], "failed");
  EXPECT_EQ(rows[4][1], "nan");
  for (int k : {4, 6, 7, 8}) {
    EXPECT_EQ(rows[static_cast<std::size_t>(k - 1)][16], "ok") << k;
    EXPECT_NEAR(AtoF(rows[static_cast<std::size_t>(k - 1)][1]), 28.0 + 0.004 * k, 2e-4) << k;
  }
}

// A Rigaku RAS file holds several scans: each is a frame, named STEM:K.
TEST(BatchSeriesModes, EveryScanOfAMultiScanFileIsAFrame) {
  testing::TempDir dir;
  LawSeries(dir, 1);
  std::string ras = "*RAS_DATA_START\n";
  for (int k = 1; k <= 3; ++k) ras += "*RAS_INT_START\n" + LawScan(k) + "*RAS_INT_END\n";
  dir.Write("ramp.ras", ras + "*RAS_DATA_END\n");
  const TToolRun run = RunTool(dir.Path(), "series --from f1.fit --sequential ramp.ras", false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const auto rows = Rows(run.Out);
  ASSERT_EQ(rows.size(), 3u) << run.Out;
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(rows[static_cast<std::size_t>(k - 1)][0], "ramp:" + std::to_string(k));
    EXPECT_NEAR(AtoF(rows[static_cast<std::size_t>(k - 1)][1]), 28.0 + 0.004 * k, 2e-4);
  }
  const auto second = Rows(RunTool(dir.Path(), "series --from f1.fit --block 2 ramp.ras", false).Out);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0][0], "ramp:2");
}

// XRDML scans carry their start time: ordered by it, across time zones and a year's end.
TEST(BatchSeriesModes, XrdmlScansOrderByTheirStartTime) {
  testing::TempDir dir;
  LawSeries(dir, 1);
  const char* stamps[] = {"2024-03-08T11:00:00+01:00", "2024-03-08T10:30:00Z", "2023-12-31T23:59:59-02:00"};
  std::string xml = "<?xml version=\"1.0\"?>\n<xrdMeasurements><xrdMeasurement>";
  for (int k = 1; k <= 3; ++k) {
    std::string counts;
    std::istringstream lines(LawScan(k));
    for (std::string x, y; lines >> x >> y;) counts += y + " ";
    xml += std::string("<scan><header><startTimeStamp>") + stamps[k - 1] +
           "</startTimeStamp></header><dataPoints><positions axis=\"2Theta\"><startPosition>26</startPosition>"
           "<endPosition>30</endPosition></positions><counts unit=\"counts\">" +
           counts + "</counts></dataPoints></scan>";
  }
  dir.Write("ramp.xrdml", xml + "</xrdMeasurement></xrdMeasurements>\n");
  const TToolRun run = RunTool(dir.Path(), "series --from f1.fit --sequential --order-by time ramp.xrdml", false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const auto rows = Rows(run.Out);
  ASSERT_EQ(rows.size(), 3u) << run.Out;
  // 10:00 UTC comes before 10:30 UTC; the last scan's stamp is 01:59:59 UTC on the first of January.
  const int order[] = {3, 1, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    const int k = order[i];
    EXPECT_EQ(rows[i][0], "ramp:" + std::to_string(k));
    EXPECT_NEAR(AtoF(rows[i][1]), 28.0 + 0.004 * k, 2e-4);
  }
}

bool MakeStack(const testing::TempDir& dir, const std::string& name, int frames, const std::string& extra = "") {
  const std::string command = std::string("/usr/bin/python3 '") + OREVAL_SOURCE_DIR +
                              "/tests/data/hdf5/make_stack.py' '" + dir.File(name) + "' " + std::to_string(frames) +
                              " " + extra;
  return std::system(command.c_str()) == 0;
}

TEST(BatchSeriesHdf5, FitsAStackInTheOrderOfItsTemperatureAndPlotsIt) {
  testing::TempDir dir;
  ASSERT_TRUE(MakeStack(dir, "stack.h5", 150, "--falling"));
  // The single-frame commands take --block too.
  const TToolRun start =
      RunTool(dir.Path(), "fit stack.h5 --block 150 --range 27 30 --peak 28.3 --json --no-save", false);
  ASSERT_EQ(start.Status, 0) << start.Out;
  ASSERT_EQ(RunTool(dir.Path(), "fit stack.h5 --block 150 --range 27 30 --peak 28.3").Status, 0);  // stack.fit
  const TToolRun run =
      RunTool(dir.Path(),
              "series --from stack.fit --sequential --order-by temperature --plot p.svg position,fwhm stack.h5", false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const auto rows = Rows(run.Out);
  ASSERT_EQ(rows.size(), 150u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int k = 149 - static_cast<int>(i);  // falling temperature: the last frame is the coolest
    ASSERT_EQ(rows[i][0], "stack:" + std::to_string(k + 1));
    EXPECT_NEAR(AtoF(rows[i][1]), 28.0 + 0.002 * k, 1e-4) << rows[i][0];
    EXPECT_NEAR(AtoF(rows[i][2]), 2 * (0.06 + 0.00003 * k), 2e-4) << rows[i][0];
    EXPECT_EQ(rows[i][16], "ok");
  }
  const std::string svg = FileText(dir, "p.svg");
  EXPECT_NE(svg.find("Position (°2θ)"), std::string::npos);
  EXPECT_NE(svg.find("FWHM (°2θ)"), std::string::npos);
  EXPECT_NE(svg.find(">temperature<"), std::string::npos) << "the order key on the x axis";

  const TToolRun one = RunTool(dir.Path(), "series --from stack.fit --block 7 stack.h5", false);
  ASSERT_EQ(Rows(one.Out).size(), 1u);
  EXPECT_EQ(Rows(one.Out)[0][0], "stack:7");
  const TToolRun badPlot = RunTool(dir.Path(), "series --from stack.fit --plot p.svg height stack.h5");
  EXPECT_EQ(badPlot.Status, 2);
  EXPECT_NE(badPlot.Out.find("--plot takes OUT.svg|.png and parameters among position, fwhm"), std::string::npos);
}

TEST(BatchSeriesShards, SequentialShardsMergeWithTheirSeamsMarked) {
  testing::TempDir dir;
  LawSeries(dir, 9);
  std::string inOrder;
  for (int k = 1; k <= 9; ++k) inOrder += " f" + std::to_string(k) + ".xy";
  for (int k = 1; k <= 3; ++k)
    ASSERT_EQ(RunTool(dir.Path(), "series --format 3 --from f1.fit --sequential --shard " + std::to_string(k) +
                                      "/3 -o s" + std::to_string(k) + ".tsv" + inOrder)
                  .Status,
              0);
  EXPECT_EQ(FileText(dir, "s2.tsv").rfind("# oreval-batch series shard 2/3 of 9 scans, sequential\n", 0), 0u);
  const TToolRun merged = RunTool(dir.Path(), "merge s3.tsv s1.tsv s2.tsv", false);
  ASSERT_EQ(merged.Status, 0);
  const auto rows = Rows(merged.Out);
  ASSERT_EQ(rows.size(), 9u);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(rows[static_cast<std::size_t>(k - 1)][0], "f" + std::to_string(k));
  const auto seam2 = merged.Out.find("# seam: shard 2/3 starts again from the starting fit\nf4\t");
  const auto seam3 = merged.Out.find("# seam: shard 3/3 starts again from the starting fit\nf7\t");
  EXPECT_NE(seam2, std::string::npos) << merged.Out;
  EXPECT_NE(seam3, std::string::npos) << merged.Out;
  EXPECT_EQ(merged.Out.find("# seam: shard 1/3"), std::string::npos);

  // An interrupted shard is not merged as if it were whole.
  dir.Write("cut.tsv", FileText(dir, "s3.tsv") + "# oreval-batch series interrupted after 1 of 3 frames\n");
  const TToolRun refused = RunTool(dir.Path(), "merge s1.tsv s2.tsv cut.tsv");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Out.find("cut.tsv: line 5: the series was interrupted there"), std::string::npos) << refused.Out;
}

}  // namespace
}  // namespace oreval
