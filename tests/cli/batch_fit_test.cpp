// The batch tool's convert, fit and series subcommands on synthetic scans with known peaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/file_io.h"
#include "core/numtext.h"
#include "tests/cli/run_tool.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::RunTool;
using testing::TToolRun;

// A noise-free split Pearson VII on a sloped background, no Kα2.
std::string SyntheticScan(double position, double height, double whmLeft, double whmRight, double m) {
  // The grid is fixed at 401 points, 26.00 to 30.00 in steps of 0.01. Other tests lean on it: the
  // point counts they expect, and the ranges that lie inside, beyond or wholly outside the scan.
  std::string text;
  for (int i = 0; i <= 400; ++i) {
    const double x = 26 + 0.01 * i;
    // Each side of the peak has its own half width but shares the exponent, so the two branches
    // meet at the full height where u is 0.
    const double w = x < position ? whmLeft : whmRight;
    const double u = (x - position) / w;
    // At u = 1 the inner sum is 2^(1/m), and raising it to m gives 2, so one w from the centre the
    // peak stands at half its height whatever m is. The fitted half widths can therefore be
    // compared directly with the arguments. The background runs from 50 at 26 to 58 at 30.
    const double y = height / std::pow(1 + u * u * (std::pow(2.0, 1 / m) - 1), m) + 50 + 2 * (x - 26);
    text += CFormat("%.3f %.4f\n", x, y);
  }
  return text;
}

// Reads the number after the first occurrence of the key. The closing quote is part of the search,
// so "Position" does not match "PositionError"; the 4 added to the key's length covers two quotes,
// the colon and the space. A missing key gives NAN, which makes each numeric comparison fail
// instead of passing by chance.
double JsonValue(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? NAN : AtoF(json.substr(at + key.size() + 4));
}

// The start angle is 0.02 off the true centre, so the fit has to move the peak to pass. Besides
// the printed values, the test checks which files a saved fit leaves in the working directory.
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
  // Counting both ends, 26.5 to 29.5 holds 301 points; the tolerance leaves room for an end point
  // lost to rounding.
  EXPECT_NEAR(JsonValue(run.Out, "FitPoints"), 300, 2) << "the points of 26.5..29.5 at 0.01";
  EXPECT_NE(run.Out.find("\"Iterations\": ["), std::string::npos);
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '{'), 2) << "one peak object inside the result";
  std::ifstream dat(dir.File("oreval.dat"));
  std::string line;
  ASSERT_TRUE(std::getline(dat, line));
  // Searching backwards from position 0 can match only there, so this asks whether the row starts
  // with the scan's name without its extension.
  EXPECT_EQ(line.rfind("peak\t", 0), 0u) << line;
  EXPECT_TRUE(std::ifstream(dir.File("peak.fit")).good());
  EXPECT_FALSE(std::ifstream(dir.File("lastfit.fit")).good());
}

// The traditional protocol (--traditional, as FitUntilConverged=0 in the settings) gives the results it always
// gave, to the last bit: the stored output of the demonstration scan's fit from before the fit went on until
// converged, made by the optimised build.
TEST(BatchFit, TheTraditionalProtocolKeepsItsResultsBitForBit) {
  testing::TempDir dir;
  const auto scan = ReadWholeFile(std::string(OREVAL_SOURCE_DIR) + "/samples/demo_two_peaks.xy");
  const auto expected = ReadWholeFile(std::string(OREVAL_SOURCE_DIR) + "/tests/data/fit_traditional_two_peaks.json");
  ASSERT_TRUE(scan && expected);
  dir.Write("two.xy", std::string(scan->begin(), scan->end()));
  for (const char* how : {"--traditional", "--settings traditional.ini"}) {
    SCOPED_TRACE(how);
    dir.Write("traditional.ini", "[Oreval]\r\nFitUntilConverged=0\r\n");
    const TToolRun run = RunTool(
        dir.Path(), std::string("fit two.xy --format 3 --range 36 46 --peak 38.4 --peak 44.6 --no-save --json ") + how,
        false);
    ASSERT_EQ(run.Status, 0) << run.Out;
    const std::string stored(expected->begin(), expected->end());
#ifdef NDEBUG
    std::istringstream lines(stored);
    for (std::string line; std::getline(lines, line);) EXPECT_NE(run.Out.find(line), std::string::npos) << line;
#else
    // An unoptimised build rounds its sums in another order: the same run, to the last few digits.
    for (const char* key : {"Chisq", "Reliability", "Position", "WhmLeft", "ExpoRight"})
      EXPECT_NEAR(JsonValue(run.Out, key), JsonValue(stored, key), 1e-4 * std::fabs(JsonValue(stored, key))) << key;
#endif
  }
  const TToolRun converging =
      RunTool(dir.Path(), "fit two.xy --format 3 --range 36 46 --peak 38.4 --peak 44.6 --no-save --json", false);
  EXPECT_NE(converging.Out.find("\"StopReason\": \"converged\""), std::string::npos) << converging.Out;
  EXPECT_NE(converging.Out.find("\"Weighting\": \"poisson\""), std::string::npos);
  EXPECT_LE(JsonValue(converging.Out, "Chisq"), 520.3353 * 1.0001) << "no worse than the traditional run";
  EXPECT_EQ(RunTool(dir.Path(), "fit two.xy --format 3 --range 36 46 --peak 38.4 --weighting chi").Status, 2);
  const TToolRun unit =
      RunTool(dir.Path(),
              "fit two.xy --format 3 --range 36 46 --peak 38.4 --peak 44.6 --no-save --json --weighting unit", false);
  EXPECT_NE(unit.Out.find("\"Weighting\": \"unit\""), std::string::npos) << unit.Out;
}

// A fit file of another scan of the same stem stays unless --force says otherwise; one of the same scan is
// replaced as before.
TEST(BatchFit, KeepsAnotherScansFitFileWithoutForce) {
  testing::TempDir dir;
  const std::string scan = SyntheticScan(28.0, 5000, 0.06, 0.09, 1.5);
  dir.Write("peak.xy", scan);
  dir.Write("peak.asc", scan);
  const std::string fit = " --format 3 --range 26.5 29.5 --peak 28.02";
  ASSERT_EQ(RunTool(dir.Path(), "fit peak.xy" + fit).Status, 0);
  const auto first = ReadWholeFile(dir.File("peak.fit"));
  ASSERT_TRUE(first);
  ASSERT_EQ(RunTool(dir.Path(), "fit peak.xy" + fit).Status, 0) << "its own fit file is replaced";

  const TToolRun other = RunTool(dir.Path(), "fit peak.asc" + fit);
  EXPECT_EQ(other.Status, 1);
  EXPECT_NE(other.Out.find("peak.fit: holds the fit of another scan ("), std::string::npos) << other.Out;
  EXPECT_NE(other.Out.find("peak.xy); use --force to replace it"), std::string::npos) << other.Out;
  EXPECT_EQ(ReadWholeFile(dir.File("peak.fit")), first);

  ASSERT_EQ(RunTool(dir.Path(), "fit peak.asc --force" + fit).Status, 0);
  const auto replaced = ReadWholeFile(dir.File("peak.fit"));
  ASSERT_TRUE(replaced);
  EXPECT_NE(replaced, first);
  const std::string recorded(reinterpret_cast<const char*>(replaced->data()) + 9);
  EXPECT_EQ(NamePart(recorded) + recorded.substr(recorded.size() - 4), "peak.asc") << recorded;
}

// Two exit statuses are kept apart: 2 for a command line that cannot be accepted, such as no peaks
// or an unknown profile, and 1 for a well-formed request whose range holds too few points to fit.
TEST(BatchFit, RefusesUnusableRequests) {
  testing::TempDir dir;
  dir.Write("peak.xy", SyntheticScan(28.0, 5000, 0.06, 0.09, 1.5));
  EXPECT_EQ(RunTool(dir.Path(), "fit peak.xy --format 3 --range 26.5 29.5").Status, 2) << "no peaks";
  const TToolRun empty = RunTool(dir.Path(), "fit peak.xy --format 3 --range 40 45 --peak 28");
  EXPECT_EQ(empty.Status, 1) << "no point of the scan in the range";
  EXPECT_NE(empty.Out.find("holds 0 fit points, fewer than the 2 free parameters"), std::string::npos)
      << empty.Out << "the peak outside the range is held, the background's slope and constant stay free";
  // Only 28.01, 28.02 and 28.03 lie in this range. The peak is inside it, so its position,
  // intensity, two half widths and two exponents are free along with the two background terms: 8
  // parameters for 3 points.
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
    // The reversed range covers about 301 points and the other two the whole scan of 401, so one
    // lower bound serves all three.
    EXPECT_GT(JsonValue(run.Out, "FitPoints"), 290);
  }
  // A fit file whose range was clicked at the plot's edge, beyond the first angle.
  ASSERT_EQ(RunTool(dir.Path(), "fit peak.xy --format 3 --range 26.5 29.5 --peak 28.02").Status, 0);
  // The peak comes from peak.fit, which the run just above has to write; the runs in the loop used
  // --no-save. The range starts at 25.9, before the first point at 26.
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
    // Even points are lowered and odd ones raised, so the scatter is the same on each run. At the
    // centre, i = 200, y is 5050 and its root about 71.1, which writes 4978.9.
    text += CFormat("%.3f %.1f\n", x, y + (i % 2 ? 1 : -1) * std::sqrt(y));
  }
  dir.Write("noisy.xy", text);
  const TToolRun run =
      RunTool(dir.Path(), "fit noisy.xy --format 3 --range 26.5 29.5 --peak 28.02 --json --no-save", false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  for (const char* key : {"PositionError", "IntensityError", "WhmLeftError", "WhmRightError", "ExpoLeftError",
                          "ExpoRightError", "FwhmError", "AreaError", "IntBreadthError"}) {
    EXPECT_GT(JsonValue(run.Out, key), 0) << key;
    // Dropping the last five characters, "Error", turns the key into that of the value itself:
    // "WhmLeftError" is held against a tenth of "WhmLeft".
    EXPECT_LT(JsonValue(run.Out, key),
              0.1 * std::fabs(JsonValue(run.Out, std::string(key).substr(0, std::string(key).size() - 5))))
        << key;
  }
  EXPECT_NE(run.Out.find("\"StopReason\": \""), std::string::npos) << run.Out;
  EXPECT_GT(JsonValue(run.Out, "Evaluations"), 5);
  // The 8 are the six values of the one split peak and the background's slope and constant.
  EXPECT_EQ(JsonValue(run.Out, "DegreesOfFreedom"), JsonValue(run.Out, "FitPoints") - 8);

  // Held values have no uncertainty: Cauchy holds the exponents.
  const TToolRun cauchy = RunTool(
      dir.Path(), "fit noisy.xy --format 3 --range 26.5 29.5 --peak 28.02 --json --no-save --profile cauchy", false);
  ASSERT_EQ(cauchy.Status, 0) << cauchy.Out;
  EXPECT_NE(cauchy.Out.find("\"ExpoLeftError\": null, \"ExpoRightError\": null"), std::string::npos) << cauchy.Out;
  // A Pearson VII with exponent 1 is the Cauchy curve, so both exponents stay at 1. With these two
  // no longer free, 8 parameters become the 6 subtracted below.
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
  // --force permits replacing an earlier output, but not the input itself.
  EXPECT_EQ(RunTool(dir.Path(), "convert peak.xy --format 3 --to asc -o peak.xy --force").Status, 1)
      << "the scan being converted is never replaced";
  const TToolRun info = RunTool(dir.Path(), "info peak.raw --points");
  ASSERT_EQ(info.Status, 0) << info.Out;
  EXPECT_NE(info.Out.find("Count\t401\n"), std::string::npos) << info.Out;
  // At 28.0 the scan holds 5000 for the peak, 50 for the background and 2 * 2 for its slope,
  // together 5054.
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
  // Each row: the single fit's oreval.dat line, then stop reason, chi-square, iterations and status.
  std::ifstream table(dir.File("table.tsv"));
  std::string got;
  for (std::string line; std::getline(table, line);) {
    for (int field = 0; field < 4; ++field) line.resize(line.rfind('\t'));
    got += line + '\n';
  }
  EXPECT_EQ(got, expected);
}

// Gives the file's bytes unchanged, or an empty string if it cannot be opened.
std::string FileText(const testing::TempDir& dir, const std::string& name) {
  std::ifstream in(dir.File(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Shards of one series, fitted apart and merged in any order, give the table of a single run.
TEST(BatchSeries, ShardsMergeIntoTheTableOfOneRun) {
  testing::TempDir dir;
  dir.Write("s0.xy", SyntheticScan(28.0, 5000, 0.06, 0.09, 1.5));
  ASSERT_EQ(RunTool(dir.Path(), "fit s0.xy --format 3 --range 26.5 29.5 --peak 28.02").Status, 0);  // writes s0.fit
  std::string scans;
  for (int k = 1; k <= 7; ++k) {
    const std::string name = "s" + std::to_string(k) + ".xy";
    dir.Write(name, k == 5 ? "not a scan\n" : SyntheticScan(28.0 + 0.01 * k, 4000 + 100 * k, 0.05, 0.08, 1.5));
    scans += " " + name;
  }
  const std::string series = "series --format 3 --from s0.fit -j 1 ";
  EXPECT_EQ(RunTool(dir.Path(), series + "-o whole.tsv" + scans).Status, 1) << "s5 fails";
  // Blocks of 2, 2 and 3 scans; the failing scan lies in the last.
  for (int k = 1; k <= 3; ++k) {
    const std::string shard = std::to_string(k) + "/3";
    const TToolRun run =
        RunTool(dir.Path(), series + "--shard " + shard + " -o shard" + std::to_string(k) + ".tsv" + scans);
    EXPECT_EQ(run.Status, k == 3 ? 1 : 0) << run.Out;
  }
  // With blocks s1 to s2, s3 to s4 and s5 to s7, s3 is the first scan of the second shard.
  EXPECT_EQ(FileText(dir, "shard1.tsv").find("s3\t"), std::string::npos);
  EXPECT_NE(FileText(dir, "shard2.tsv").find("s3\t"), std::string::npos);
  const std::string whole = FileText(dir, "whole.tsv");
  // Seven scans less the unreadable s5 leave six rows, with no heading line.
  ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 6);
  // The files are named out of order on purpose: the order of the rows must come from what the
  // shards record, not from the arguments.
  const TToolRun merged = RunTool(dir.Path(), "merge shard3.tsv shard1.tsv shard2.tsv", false);
  EXPECT_EQ(merged.Status, 0);
  EXPECT_EQ(merged.Out, whole);
  EXPECT_EQ(RunTool(dir.Path(), "merge -o merged.tsv shard2.tsv shard3.tsv shard1.tsv").Status, 0);
  EXPECT_EQ(FileText(dir, "merged.tsv"), whole);

  // More shards than scans: the empty ones still count.
  for (int k = 1; k <= 9; ++k) RunTool(dir.Path(), series + "--shard " + std::to_string(k) + "/9 -o nine.tsv" + scans);
  // All nine runs wrote to the same nine.tsv, and this one file merges into the full table, so a
  // sharded run adds to an existing output. With 7 scans at least two of the shards are empty.
  EXPECT_EQ(RunTool(dir.Path(), "merge -o nine_merged.tsv nine.tsv").Status, 0);
  EXPECT_EQ(FileText(dir, "nine_merged.tsv"), whole);

  // A genuine shard followed by one line that is not the tool's: merging must refuse the whole
  // file and not drop the line.
  dir.Write("foreign.tsv", FileText(dir, "shard1.tsv") + "a note\n");
  const struct {
    const char* Args;
    int Status;
    const char* Message;
  } refused[] = {
      {"merge whole.tsv shard1.tsv shard2.tsv shard3.tsv", 1, "whole.tsv: line 1 is not part of a table"},
      {"merge shard1.tsv shard2.tsv", 1, "shard 3/3 is missing"},
      {"merge shard1.tsv shard2.tsv shard3.tsv shard2.tsv", 1, "shard 2/3 is given twice"},
      {"merge shard1.tsv nine.tsv", 1, "belongs to another series"},
      {"merge foreign.tsv shard2.tsv shard3.tsv", 1, "foreign.tsv: line"},
      {"merge -o out.tsv s1.xy", 1, "s1.xy: line 1 is not part"},
      {"merge missing.tsv", 1, "missing.tsv: cannot be read"},
      {"merge", 2, "usage: oreval-batch merge"},
      {"series --format 3 --from s0.fit --shard 4/3 s1.xy", 2, "--shard takes K/N"},
      {"series --format 3 --from s0.fit --shard 0/3 s1.xy", 2, "--shard takes K/N"},
      {"series --format 3 --from s0.fit --shard 2 s1.xy", 2, "--shard takes K/N"},
  };
  // Status 1 marks tables that cannot be joined, 2 a wrong command line. whole.tsv is refused
  // although its rows are good, because an unsharded table lacks what merge needs to place it. For
  // --shard K/N, K has to lie between 1 and N.
  for (const auto& r : refused) {
    const TToolRun run = RunTool(dir.Path(), r.Args);
    EXPECT_EQ(run.Status, r.Status) << r.Args;
    EXPECT_NE(run.Out.find(r.Message), std::string::npos) << r.Args << "\n" << run.Out;
  }
  // One refused merge above named out.tsv as its output; a refusal must leave no file behind.
  EXPECT_FALSE(FileExists(dir.File("out.tsv")));
}

}  // namespace
}  // namespace oreval
