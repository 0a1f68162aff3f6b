// The batch tool's wa subcommand on coefficient and step files written by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis/step_file.h"
#include "core/numtext.h"
#include "tests/cli/run_tool.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/size_strain_data.h"

namespace oreval {
namespace {

using testing::RunTool;
using testing::TToolRun;

// The text of a JSON value after "key": up to the end of its line.
std::string JsonField(const std::string& json, const std::string& key) {
  // The quotes in the search text keep a key from matching the tail of a longer one. The result
  // keeps the comma that ends the line, which is why callers compare with "5.0098," or "null,".
  const auto at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return "";
  // The 4 covers two quotes, the colon and the blank: for Step the value starts 4 + 4 = 8
  // characters after the match.
  const auto start = at + key.size() + 4;
  // On a last line without a line end the length becomes huge, and substr cuts it at the end of
  // the text.
  return json.substr(start, json.find('\n', start) - start);
}

// Steps from delimiter to delimiter, converting the number that starts at each position. For "[1,
// 0.5]," it reads 1, moves past the comma, reads 0.5 and stops at the bracket. The list must stand
// on one line with its closing bracket, since JsonField cuts at the line end. Empty text gives an
// empty vector.
std::vector<double> JsonList(const std::string& text) {
  std::vector<double> values;
  for (std::size_t i = text.find('[') + 1; i < text.size() && text[i] != ']';) {
    // The substring runs on to the end of the list, so this relies on AtoF skipping a leading
    // blank and stopping at the first character after the number.
    values.push_back(AtoF(text.substr(i)));
    i = text.find_first_of(",]", i);
    if (text[i] == ',') ++i;
  }
  return values;
}

struct BatchWa : ::testing::Test {
  testing::TempDir dir;
  void SetUp() override {
    for (int k : {1, 2, 3}) dir.Write(CFormat("nacl.f%d", k), testing::CoefficientFileText(k, 0.0005, 5.0098, 256));
    dir.Write("nacl.a3", StepFileText(5.0098, testing::OrderTwoTheta(1), 1, testing::kCopperLambdaMean));
  }
};

TEST_F(BatchWa, JsonCarriesTheStrainPerColumnLengthAndTheSizes) {
  const TToolRun ok = RunTool(
      dir.Path(), "wa --order 3=nacl.f3 --order 1=nacl.f1 --order 2=nacl.f2 --step nacl.a3 --out out --json", false);
  ASSERT_EQ(ok.Status, 0) << ok.Out;
  EXPECT_EQ(JsonField(ok.Out, "Orders"), "[1, 2, 3],");
  EXPECT_EQ(JsonField(ok.Out, "Step"), "5.0098,");
  const std::vector<double> coefficients = JsonList(JsonField(ok.Out, "SizeCoefficients"));
  EXPECT_EQ(coefficients.size(), 129u) << "harmonics 0 … N'/4";
  EXPECT_NEAR(coefficients[10], std::exp(-10 * 5.0098 / 250), 0.02);
  EXPECT_NEAR(AtoF(JsonField(ok.Out, "MeanStrain")), 0.0005, 1e-6);
  EXPECT_NEAR(AtoF(JsonField(ok.Out, "StrainAtMeanSize")), 0.0005, 1e-6);
  EXPECT_GT(AtoF(JsonField(ok.Out, "SlopeSize")), 200);
  EXPECT_NE(JsonField(ok.Out, "DistributionSize"), "null,");
  EXPECT_EQ(JsonField(ok.Out, "Files"), R"(["out/afour.dat", "out/nacl.siz"],)") << "the output folder is made";
  EXPECT_EQ(JsonField(ok.Out, "Wavelength"), "1.541838,");
  EXPECT_EQ(JsonField(ok.Out, "StrainMeanMaxL"), "641.2544,");
  EXPECT_EQ(JsonField(ok.Out, "Notes"), "[]");
  const auto first = ok.Out.find("{\"L\": ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(ok.Out.substr(first, 15), "{\"L\": 5.0098, \"");
  int entries = 0;
  for (auto at = ok.Out.find("{\"L\": "); at != std::string::npos; at = ok.Out.find("{\"L\": ", at + 1)) ++entries;
  EXPECT_EQ(entries, 128) << "one entry per harmonic 1 … N'/4";
  EXPECT_TRUE(std::ifstream(dir.File("out/afour.dat")).good());
  EXPECT_TRUE(std::ifstream(dir.File("out/nacl.siz")).good());
}

TEST_F(BatchWa, PrintsTheResultTextsAndDrawsThePage) {
  const TToolRun run = RunTool(dir.Path(), "wa --order 1=nacl.f1 --order 2=nacl.f2 --step nacl.a3 --page wa.svg");
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("Warren-Averbach,  <D> from distr.: "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Warren-Averbach,   <strain>: 0.050 % (mean over L = 5 to 641 Å)  strain at mean D: 0.050 %"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("Orders used:  1.  2.  \n"), std::string::npos) << run.Out;
  std::stringstream svg;
  svg << std::ifstream(dir.File("wa.svg")).rdbuf();
  EXPECT_NE(svg.str().find("Orders used:"), std::string::npos);
  // The page frame and the three panels are in the drawing file too (outlines: rectangles without a fill).
  int frames = 0;
  for (std::string line; std::getline(svg, line);)
    if (line.find("<rect") != std::string::npos && line.find("fill=\"#") == std::string::npos) ++frames;
  EXPECT_EQ(frames, 4);
  EXPECT_TRUE(std::ifstream(dir.File("afour.dat")).good());
}

TEST_F(BatchWa, OldStepFileNeedsTheFirstOrderAngleAndTheWavelength) {
  dir.Write("nacl.a3", "5.0098");
  const TToolRun without = RunTool(dir.Path(), "wa --order 1=nacl.f1 --order 3=nacl.f3 --step nacl.a3 --json", false);
  ASSERT_EQ(without.Status, 0) << without.Out;
  EXPECT_EQ(JsonField(without.Out, "MeanStrain"), "null,");
  EXPECT_NE(without.Out.find("\"Value\": null}"), std::string::npos);
  const TToolRun with = RunTool(dir.Path(),
                                "wa --order 1=nacl.f1 --order 3=nacl.f3 --step nacl.a3 --json --wavelength 1.541838 "
                                "--first-order-angle " +
                                    CFormat("%.6f", testing::OrderTwoTheta(1)),
                                false);
  ASSERT_EQ(with.Status, 0) << with.Out;
  EXPECT_NEAR(AtoF(JsonField(with.Out, "MeanStrain")), 0.0005, 1e-6);
  const TToolRun text = RunTool(dir.Path(), "wa --order 1=nacl.f1 --order 3=nacl.f3 --step nacl.a3");
  EXPECT_NE(text.Out.find("Strain not available: "), std::string::npos) << "the note is printed with the texts";
}

// Molybdenum scans: the strain needs their wavelength, recorded by the single-line runs or given; copper is never
// assumed.
TEST_F(BatchWa, MolybdenumStrainFromTheRecordedOrGivenWavelength) {
  const double mo = 0.7107, eps = 0.00194;
  for (int k : {1, 2, 3}) dir.Write(CFormat("mo.f%d", k), testing::CoefficientFileText(k, eps, 5.0098, 256));
  const double angle = testing::OrderTwoTheta(1, testing::kNaClSpacing, mo);
  const std::string orders = "wa --order 1=mo.f1 --order 2=mo.f2 --order 3=mo.f3 --step mo.a3 --json";
  dir.Write("mo.a3", StepFileText(5.0098, angle, 1, mo));
  const TToolRun recorded = RunTool(dir.Path(), orders, false);
  ASSERT_EQ(recorded.Status, 0) << recorded.Out;
  EXPECT_NEAR(AtoF(JsonField(recorded.Out, "MeanStrain")), eps, 1e-5);
  EXPECT_EQ(JsonField(recorded.Out, "Wavelength"), "0.7107,");

  dir.Write("mo.a3", CFormat("5.0098 %.6f 1", angle));  // written before the wavelength was recorded
  const TToolRun missing = RunTool(dir.Path(), orders, false);
  ASSERT_EQ(missing.Status, 0) << missing.Out;
  EXPECT_EQ(JsonField(missing.Out, "MeanStrain"), "null,");
  EXPECT_NE(JsonField(missing.Out, "Notes").find("the step file records no wavelength"), std::string::npos);
  const TToolRun given = RunTool(dir.Path(), orders + " --wavelength 0.7107", false);
  EXPECT_NEAR(AtoF(JsonField(given.Out, "MeanStrain")), eps, 1e-5);
}

TEST(BatchOut, AnalysesMakeTheirOutputFolder) {
  testing::TempDir dir;
  for (int k : {1, 2}) dir.Write(CFormat("n.f%d", k), testing::CoefficientFileText(k, 0.0005, 5.0098, 256));
  dir.Write("n.a3", StepFileText(5.0098, testing::OrderTwoTheta(1), 1, testing::kCopperLambdaMean));
  dir.Write("blocked", "");
  const TToolRun nested = RunTool(dir.Path(), "wa --order 1=n.f1 --order 2=n.f2 --step n.a3 --out a/b");
  EXPECT_EQ(nested.Status, 0) << nested.Out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("a/b/afour.dat")));
  const TToolRun refused = RunTool(dir.Path(), "wa --order 1=n.f1 --order 2=n.f2 --step n.a3 --out blocked/x");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Out.find("cannot create the output folder 'blocked/x'"), std::string::npos) << refused.Out;
}

TEST_F(BatchWa, RefusesUnusableRequests) {
  const struct {
    const char* Arguments;
    int Status;
    const char* Says;
  } cases[] = {
      {"wa --order 1=nacl.f1 --step nacl.a3", 2, "At least two peaks necessary for Warren-Averbach"},
      {"wa --order 1=nacl.f1 --order 7=nacl.f2 --step nacl.a3", 2, "K from 1 to 6"},
      {"wa --order 1=nacl.f1 --order 1=nacl.f2 --step nacl.a3", 2, "order 1 is given twice"},
      {"wa --order 1=nacl.f1 --order 2=nacl.f2", 2, "usage"},
      {"wa --order 1=nacl.f1 --order 2=nacl.f2 --step nacl.a3 --deriv-points 12", 2,
       "--deriv-points takes a whole number from 0 to 9"},
      {"wa --order 1=nacl.f1 --order 2=none.f2 --step nacl.a3", 1, "Cannot read the coefficient file 'none.f2'"},
      {"wa --order 1=nacl.f1 --order 2=nacl.f2 --step none.a3", 1, "Cannot read the step file 'none.a3'"},
      {"wa --order 1=nacl.f1 --order 2=nacl.f2 --step nacl.a3 --page wa.gif", 1, "wa.gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const TToolRun run = RunTool(dir.Path(), c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
  }
  EXPECT_EQ(RunTool(dir.Path(), "wa --help").Status, 0);
}

}  // namespace
}  // namespace oreval
