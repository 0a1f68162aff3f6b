// The batch tool's convert, fit and series subcommands on synthetic scans with known peaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/numtext.h"
#include "tests/cli/run_tool.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::RunTool;
using testing::TToolRun;

// A noise-free split Pearson VII on a sloped background, no Kα2.
std::string SyntheticScan(double position, double height, double whmLeft, double whmRight, double m) {
  std::string text;
  for (int i = 0; i <= 400; ++i) {
    const double x = 26 + 0.01 * i;
    const double w = x < position ? whmLeft : whmRight;
    const double u = (x - position) / w;
    const double y = height / std::pow(1 + u * u * (std::pow(2.0, 1 / m) - 1), m) + 50 + 2 * (x - 26);
    text += CFormat("%.3f %.4f\n", x, y);
  }
  return text;
}

double JsonValue(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? NAN : AtoF(json.substr(at + key.size() + 4));
}

TEST(BatchFit, RecoversAKnownPeakAndWritesItsFiles) {
  testing::TempDir dir;
  dir.Write("peak.xy", SyntheticScan(28.0, 5000, 0.06, 0.09, 1.5));
  const TToolRun run =
      RunTool(dir.Path(), "fit peak.xy --format 3 --range 26.5 29.5 --peak 28.02 --json --repeat 1", false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NEAR(JsonValue(run.Out, "Position"), 28.0, 1e-3);
  EXPECT_NEAR(JsonValue(run.Out, "Intensity"), 5000, 5);
  EXPECT_NEAR(JsonValue(run.Out, "WhmLeft"), 0.06, 1e-3);
  EXPECT_NEAR(JsonValue(run.Out, "WhmRight"), 0.09, 1e-3);
  EXPECT_GT(JsonValue(run.Out, "Reliability"), 99.0);
  EXPECT_NEAR(JsonValue(run.Out, "FitPoints"), 300, 2) << "the points of 26.5..29.5 at 0.01";
  EXPECT_NE(run.Out.find("\"Iterations\": ["), std::string::npos);
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '{'), 2) << "one peak object inside the result";
  std::ifstream dat(dir.File("oreval.dat"));
  std::string line;
  ASSERT_TRUE(std::getline(dat, line));
  EXPECT_EQ(line.rfind("peak\t", 0), 0u) << line;
  EXPECT_TRUE(std::ifstream(dir.File("peak.fit")).good());
  EXPECT_FALSE(std::ifstream(dir.File("lastfit.fit")).good());
}

TEST(BatchFit, RefusesUnusableRequests) {
  testing::TempDir dir;
  dir.Write("peak.xy", SyntheticScan(28.0, 5000, 0.06, 0.09, 1.5));
  EXPECT_EQ(RunTool(dir.Path(), "fit peak.xy --format 3 --range 26.5 29.5").Status, 2) << "no peaks";
  EXPECT_EQ(RunTool(dir.Path(), "fit peak.xy --format 3 --range 20 29.5 --peak 28").Status, 1) << "range outside scan";
  EXPECT_EQ(RunTool(dir.Path(), "fit peak.xy --format 3 --range 26.5 29.5 --peak 28 --profile lorentz").Status, 2);
  EXPECT_EQ(RunTool(dir.Path(), "fit peak.xy --format 3 --range 26.5 29.5 --peak 28 --spacing 3").Status, 2);
}

TEST(BatchConvert, RoundTripsAndNeverReplacesWithoutForce) {
  testing::TempDir dir;
  dir.Write("peak.xy", SyntheticScan(28.0, 5000, 0.06, 0.09, 1.5));
  ASSERT_EQ(RunTool(dir.Path(), "convert peak.xy --format 3 --to raw").Status, 0);
  const TToolRun again = RunTool(dir.Path(), "convert peak.xy --format 3 --to raw");
  EXPECT_EQ(again.Status, 1);
  EXPECT_NE(again.Out.find("--force"), std::string::npos);
  EXPECT_EQ(RunTool(dir.Path(), "convert peak.xy --format 3 --to raw --force").Status, 0);
  EXPECT_EQ(RunTool(dir.Path(), "convert peak.xy --format 3 --to asc -o peak.xy --force").Status, 1)
      << "the scan being converted is never replaced";
  const TToolRun info = RunTool(dir.Path(), "info peak.raw --points");
  ASSERT_EQ(info.Status, 0) << info.Out;
  EXPECT_NE(info.Out.find("Count\t401\n"), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find("\t5054\n"), std::string::npos) << "the peak's point survives the round trip";
}

TEST(BatchSeries, EqualsSingleFitsInInputOrderAndSkipsABrokenScan) {
  testing::TempDir dir;
  dir.Write("s0.xy", SyntheticScan(28.0, 5000, 0.06, 0.09, 1.5));
  ASSERT_EQ(RunTool(dir.Path(), "fit s0.xy --format 3 --range 26.5 29.5 --peak 28.02 --no-save").Status, 0);
  ASSERT_EQ(RunTool(dir.Path(), "fit s0.xy --format 3 --range 26.5 29.5 --peak 28.02").Status, 0);  // writes s0.fit
  std::string scans, expected;
  for (int k = 1; k <= 10; ++k) {
    const std::string name = "s" + std::to_string(k) + ".xy";
    if (k == 4) {
      dir.Write(name, "not a scan\n");
    } else {
      dir.Write(name, SyntheticScan(28.0 + 0.01 * k, 4000 + 100 * k, 0.05 + 0.002 * k, 0.08, 1.2 + 0.1 * k));
      const TToolRun single = RunTool(dir.Path(), "fit " + name + " --format 3 --from s0.fit --no-save", false);
      ASSERT_EQ(single.Status, 0) << single.Out;
      // The table's row of this scan: the single fit's oreval.dat line.
      testing::TempDir one;
      one.Write(name, SyntheticScan(28.0 + 0.01 * k, 4000 + 100 * k, 0.05 + 0.002 * k, 0.08, 1.2 + 0.1 * k));
      std::ifstream fit(dir.File("s0.fit"), std::ios::binary);
      std::ofstream copy(one.File("s0.fit"), std::ios::binary);
      copy << fit.rdbuf();
      copy.close();
      ASSERT_EQ(RunTool(one.Path(), "fit " + name + " --format 3 --from s0.fit").Status, 0);
      std::ifstream dat(one.File("oreval.dat"));
      std::stringstream rows;
      rows << dat.rdbuf();
      expected += rows.str();
    }
    scans += " " + name;
  }
  const TToolRun series = RunTool(dir.Path(), "series --format 3 --from s0.fit -j 2 -o table.tsv" + scans);
  EXPECT_EQ(series.Status, 1) << "one scan failed";
  EXPECT_NE(series.Out.find("s4.xy"), std::string::npos) << series.Out;
  std::ifstream table(dir.File("table.tsv"));
  std::stringstream got;
  got << table.rdbuf();
  EXPECT_EQ(got.str(), expected);
}

}  // namespace
}  // namespace oreval
