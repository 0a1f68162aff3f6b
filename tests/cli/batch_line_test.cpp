// The batch route of the single-line analysis: scans made in reciprocal space, fitted, a standard made from the
// instrument's fit, and the sample analysed against it, with sizes checked against the known broadening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

#include "core/numtext.h"
#include "tests/cli/run_tool.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::RunTool;
using testing::TToolRun;

constexpr double kLambda = 1.541838;  // the mean wavelength the batch tool analyses with by default

// A Lorentzian in s = 2 sin θ / λ of integral breadth beta (Å⁻¹) at 2θ = 40°, mapped point by point to 2θ.
std::string ReciprocalLorentzScan(double beta) {
  const auto s = [](double t) { return 2 * std::sin(t * std::numbers::pi / 360) / kLambda; };
  const double halfWidth = beta / std::numbers::pi;
  std::string text;
  for (int i = 0; i <= 2000; ++i) {
    const double t = 30 + 0.01 * i;
    const double u = (s(t) - s(40)) / halfWidth;
    text += CFormat("%.3f %.4f\n", t, 10000 / (1 + u * u));
  }
  return text;
}

double JsonValue(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? NAN : AtoF(json.substr(at + key.size() + 4));
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Fits the scan's one peak from its angle, as a user would before the analysis.
void Fit(const testing::TempDir& dir, const std::string& scan, const std::string& range, double peak) {
  const TToolRun run = RunTool(
      dir.Path(), "fit " + scan + " --format 3 --range " + range + " --peak " + CFormat("%g", peak) + " --repeat 1");
  ASSERT_EQ(run.Status, 0) << run.Out;
}

TEST(BatchLine, SizesOfAKnownLorentzBroadening) {
  constexpr double kInstrument = 0.0015, kSize = 0.002;  // integral breadths in s
  testing::TempDir dir;
  dir.Write("inst.xy", ReciprocalLorentzScan(kInstrument));
  dir.Write("sample.xy", ReciprocalLorentzScan(kInstrument + kSize));
  Fit(dir, "inst.xy", "32 48", 40);
  Fit(dir, "sample.xy", "32 48", 40);
  const TToolRun standard = RunTool(dir.Path(), "standard inst.fit");
  ASSERT_EQ(standard.Status, 0) << standard.Out;
  EXPECT_EQ(Lines(ReadText(dir.File("oreval.std"))), 2) << "one entry and the terminating one";

  // The defaults: the step, the files and the result texts in page order.
  const TToolRun texts = RunTool(dir.Path(), "line sample.xy --format 3 --from sample.fit --standard oreval.std");
  ASSERT_EQ(texts.Status, 0) << texts.Out;
  EXPECT_EQ(texts.Out.rfind("D from variance ", 0), 0u) << texts.Out;
  EXPECT_NE(texts.Out.find(" 2theta    a3 5.009785\nFourier-Integralbreadth: "), std::string::npos) << texts.Out;
  EXPECT_NE(texts.Out.find("\nsample\nthe peak used as standard was at  40.000\n"), std::string::npos) << texts.Out;
  EXPECT_EQ(Lines(ReadText(dir.File("sample.f1"))), 256);
  EXPECT_EQ(Lines(ReadText(dir.File("sample.s1"))), 124);
  EXPECT_EQ(Lines(ReadText(dir.File("a.cor"))), 511);

  // The sizes: the steepest tangent is taken at harmonics 2 and 3, so the slope size lies a few steps above
  // the area-weighted size; the finer step keeps that within the tolerance, the 1024 points keep the
  // coefficients of the whole breadth.
  const TToolRun run = RunTool(dir.Path(),
                               "line sample.xy --format 3 --from sample.fit --standard oreval.std --points 1024 "
                               "--interval 2.5 --order 2 --out . --json --page page.svg",
                               false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const double m = JsonValue(run.Out, "Step");
  EXPECT_NEAR(m, 2560.0 / 1023, 1e-9);
  const double areaSize = 1 / (2 * kSize), volumeSize = 1 / kSize;
  EXPECT_NEAR(JsonValue(run.Out, "SlopeSize"), areaSize, std::max(0.05 * areaSize, 1.5 * m)) << run.Out;
  EXPECT_NEAR(JsonValue(run.Out, "IntegralBreadthSize"), volumeSize, 0.02 * volumeSize) << run.Out;
  EXPECT_EQ(JsonValue(run.Out, "MainPeak"), 1);
  EXPECT_NEAR(JsonValue(run.Out, "StandardAngle"), 40, 1e-3);
  const std::string coefficients = run.Out.substr(run.Out.find("\"Coefficients\": ["));
  EXPECT_EQ(std::count(coefficients.begin(), coefficients.begin() + coefficients.find(']'), ','), 256)
      << "harmonics 0 … N/4";
  EXPECT_NE(run.Out.find("\"Files\": [\"./a.cor\", \"./sample.f2\", \"./sample.a3\", \"./sample.s2\"]"),
            std::string::npos);
  EXPECT_NE(run.Out.find("\"Warnings\": ["), std::string::npos);
  EXPECT_EQ(Lines(ReadText(dir.File("sample.f2"))), 512);
  EXPECT_EQ(Lines(ReadText(dir.File("sample.s2"))), 252);
  EXPECT_TRUE(std::filesystem::exists(dir.File("page.svg")));
}

TEST(BatchLine, RefusesWithMessagesAndExitStatus) {
  testing::TempDir dir;
  dir.Write("sample.xy", ReciprocalLorentzScan(0.0025));
  Fit(dir, "sample.xy", "32 48", 40);
  const std::string base = "line sample.xy --format 3 --from sample.fit ";
  struct TCase {
    std::string Arguments;
    int Status;
    const char* Message;
  };
  dir.Write("empty.std", "0 0 0 0 0\n");
  dir.Write("good.std", "40 0.05 0.05 1 1\n0\n");
  const TCase cases[] = {
      {base + "--standard missing.std", 1, "Cannot find standard file 'missing.std'!"},
      {base + "--standard empty.std", 1, "The standard file has no entry for the peak at 40.000!"},
      {base + "--standard good.std --cluster 1,3", 1, "Peak 3 is marked for the cluster, but only 1 peaks"},
      {base + "--standard good.std --cluster 0", 2, "--cluster takes peak numbers"},
      {base + "--standard good.std --points 300", 2, "--points takes one of 256 512 1024"},
      {base + "--standard good.std --interval 3", 2, "--interval takes one of 2.5 5 10 20"},
      {base + "--standard good.std --deriv-points 12", 2, "--deriv-points takes a whole number from 0 to 9"},
      {base, 2, "usage: oreval-batch line"},
  };
  for (const TCase& c : cases) {
    const TToolRun run = RunTool(dir.Path(), c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments << "\n" << run.Out;
    EXPECT_NE(run.Out.find(c.Message), std::string::npos) << c.Arguments << "\n" << run.Out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.cor"))) << "nothing is written by a refused analysis";
}

TEST(BatchStandard, MergesFitFilesAndReportsReplacements) {
  testing::TempDir dir;
  dir.Write("inst.xy", ReciprocalLorentzScan(0.0015));
  Fit(dir, "inst.xy", "32 48", 40);
  dir.Write("my.std", "28.5 0.052 0.058 1.8 1.6\n47.5 0.061 0.069 1.9 1.7\n0 0 0 0 0\n");
  ASSERT_EQ(RunTool(dir.Path(), "standard inst.fit --file my.std").Status, 0);
  const TToolRun again = RunTool(dir.Path(), "standard inst.fit --file my.std");
  ASSERT_EQ(again.Status, 0);
  EXPECT_NE(again.Out.find("my.std: entry 40"), std::string::npos) << again.Out;
  EXPECT_NE(again.Out.find(" replaced by 40"), std::string::npos) << again.Out;
  const std::string text = ReadText(dir.File("my.std"));
  EXPECT_EQ(Lines(text), 4) << text;
  EXPECT_EQ(text.substr(0, 5), "28.5 ");
  EXPECT_EQ(text.substr(text.find('\n') + 1, 2), "40") << text;
  EXPECT_EQ(text.substr(text.size() - 10), "0 0 0 0 0\n");

  dir.Write("kept.std", "28.5 0.052 0.058 1.8 1.6\n0 0 0 0 0\nSi 640f, slit 0.5\n");
  ASSERT_EQ(RunTool(dir.Path(), "standard inst.fit --file kept.std").Status, 0);
  const std::string kept = ReadText(dir.File("kept.std"));
  const std::string tail = "\n0 0 0 0 0\nSi 640f, slit 0.5\n";
  ASSERT_GT(kept.size(), tail.size());
  EXPECT_EQ(kept.substr(kept.size() - tail.size()), tail) << "text after the end entry stays";

  dir.Write("notes.std", "28.5 0.052 0.058 1.8 1.6\nsee notes\n");
  const TToolRun refused = RunTool(dir.Path(), "standard inst.fit --file notes.std");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(ReadText(dir.File("notes.std")), "28.5 0.052 0.058 1.8 1.6\nsee notes\n") << "never rewritten";
  EXPECT_EQ(RunTool(dir.Path(), "standard missing.fit").Status, 1);
}

// The shared known-answer case: a Lorentzian size broadening of ⟨L⟩area 125 Å and ⟨L⟩vol 250 Å.
TEST(BatchLine, KnownAnswerScanOpen1) {
  const std::string source = std::string(OREVAL_SOURCE_DIR) + "/../shared/testdata/sizestrain/open1_lorentz_Al_111/";
  if (!std::filesystem::exists(source + "sample.xy")) GTEST_SKIP() << "shared size/strain scans not present";
  testing::TempDir dir;
  dir.Write("sample.xy", ReadText(source + "sample.xy"));
  dir.Write("standard.xy", ReadText(source + "standard.xy"));
  Fit(dir, "standard.xy", "30 47", 38.47);
  Fit(dir, "sample.xy", "30 47", 38.47);
  ASSERT_EQ(RunTool(dir.Path(), "standard standard.fit").Status, 0);
  const TToolRun run =
      RunTool(dir.Path(), "line sample.xy --format 3 --from sample.fit --standard oreval.std --json", false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const double m = JsonValue(run.Out, "Step");
  EXPECT_NEAR(JsonValue(run.Out, "IntegralBreadthSize"), 250, 0.02 * 250) << run.Out;
  // The steepest tangent is sought from harmonics 2 and 3 on, where an exponential A(L) has already fallen:
  // on a Lorentzian the slope size lies about 2.5 steps above ⟨L⟩area.
  EXPECT_NEAR(JsonValue(run.Out, "SlopeSize"), 125 + 2.5 * m, 1.5 * m) << run.Out;
}

}  // namespace
}  // namespace oreval
