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
  const TToolRun empty = RunTool(dir.Path(), "fit peak.xy --format 3 --range 40 45 --peak 28");
  EXPECT_EQ(empty.Status, 1) << "no point of the scan in the range";
  EXPECT_NE(empty.Out.find("holds 0 fit points, fewer than the 2 free parameters"), std::string::npos)
      << empty.Out << "the peak outside the range is held, the background's slope and constant stay free";
  const TToolRun narrow = RunTool(dir.Path(), "fit peak.xy --format 3 --range 28.005 28.035 --peak 28.02");
  EXPECT_EQ(narrow.Status, 1);
  EXPECT_NE(narrow.Out.find("fewer than the 8 free parameters"), std::string::npos) << narrow.Out;
  EXPECT_EQ(RunTool(dir.Path(), "fit peak.xy --format 3 --range 26.5 29.5 --peak 28 --profile lorentz").Status, 2);
  EXPECT_EQ(RunTool(dir.Path(), "fit peak.xy --format 3 --range 26.5 29.5 --peak 28 --spacing 3").Status, 2);
}

// A range reaching the scan's ends, or given right to left, is fitted over the points inside it.
TEST(BatchFit, RangesReachingTheScanEndsOrReversedAreFitted) {
  testing::TempDir dir;
  dir.Write("peak.xy", SyntheticScan(28.0, 5000, 0.06, 0.09, 1.5));
  for (const char* range : {"26 30", "20 40", "29.5 26.5"}) {
    SCOPED_TRACE(range);
    const TToolRun run = RunTool(
        dir.Path(), std::string("fit peak.xy --format 3 --no-save --json --peak 28.02 --range ") + range, false);
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NEAR(JsonValue(run.Out, "Position"), 28.0, 1e-3);
    EXPECT_GT(JsonValue(run.Out, "FitPoints"), 290);
  }
  // A fit file whose range was clicked at the plot's edge, beyond the first angle.
  ASSERT_EQ(RunTool(dir.Path(), "fit peak.xy --format 3 --range 26.5 29.5 --peak 28.02").Status, 0);
  const TToolRun edge = RunTool(dir.Path(), "fit peak.xy --format 3 --from peak.fit --range 25.9 30 --no-save");
  EXPECT_EQ(edge.Status, 0) << edge.Out;
}

TEST(BatchFit, JsonCarriesUncertaintiesAndTheStopReason) {
  testing::TempDir dir;
  std::string text;
  // Counts with a deterministic ±√y scatter, so the residuals are those of a real measurement.
  for (int i = 0; i <= 400; ++i) {
    const double x = 26 + 0.01 * i, u = (x - 28) / (x < 28 ? 0.06 : 0.09);
    const double y = 5000 / std::pow(1 + u * u * (std::pow(2.0, 1 / 1.5) - 1), 1.5) + 50;
    text += CFormat("%.3f %.1f\n", x, y + (i % 2 ? 1 : -1) * std::sqrt(y));
  }
  dir.Write("noisy.xy", text);
  const TToolRun run =
      RunTool(dir.Path(), "fit noisy.xy --format 3 --range 26.5 29.5 --peak 28.02 --json --no-save", false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  for (const char* key : {"PositionError", "IntensityError", "WhmLeftError", "WhmRightError", "ExpoLeftError",
                          "ExpoRightError", "FwhmError", "AreaError", "IntBreadthError"}) {
    EXPECT_GT(JsonValue(run.Out, key), 0) << key;
    EXPECT_LT(JsonValue(run.Out, key),
              0.1 * std::fabs(JsonValue(run.Out, std::string(key).substr(0, std::string(key).size() - 5))))
        << key;
  }
  EXPECT_NE(run.Out.find("\"StopReason\": \""), std::string::npos) << run.Out;
  EXPECT_GT(JsonValue(run.Out, "Evaluations"), 5);
  EXPECT_EQ(JsonValue(run.Out, "DegreesOfFreedom"), JsonValue(run.Out, "FitPoints") - 8);

  // Held values have no uncertainty: Cauchy holds the exponents.
  const TToolRun cauchy = RunTool(
      dir.Path(), "fit noisy.xy --format 3 --range 26.5 29.5 --peak 28.02 --json --no-save --profile cauchy", false);
  ASSERT_EQ(cauchy.Status, 0) << cauchy.Out;
  EXPECT_NE(cauchy.Out.find("\"ExpoLeftError\": null, \"ExpoRightError\": null"), std::string::npos) << cauchy.Out;
  EXPECT_EQ(JsonValue(cauchy.Out, "ExpoLeft"), 1.0);
  EXPECT_EQ(JsonValue(cauchy.Out, "DegreesOfFreedom"), JsonValue(cauchy.Out, "FitPoints") - 6);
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
