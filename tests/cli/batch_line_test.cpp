// The batch route of the single-line analysis: scans made in reciprocal space, fitted, a standard made from the
// instrument's fit, and the sample analysed against it, with sizes checked against the known broadening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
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
  EXPECT_NE(texts.Out.find(" 2theta    a3 5.000000\nFourier-Integralbreadth: "), std::string::npos) << texts.Out;
  EXPECT_NE(texts.Out.find("\nsample\nthe peak used as standard was at  40.000\n"), std::string::npos) << texts.Out;
  EXPECT_EQ(Lines(ReadText(dir.File("sample.f1"))), 256);
  EXPECT_EQ(Lines(ReadText(dir.File("sample.s1"))), 124);
  EXPECT_EQ(Lines(ReadText(dir.File("a.cor"))), 511);

  // The sizes at another grid.
  const TToolRun run = RunTool(dir.Path(),
                               "line sample.xy --format 3 --from sample.fit --standard oreval.std --points 1024 "
                               "--interval 2.5 --order 2 --out . --json --page page.svg",
                               false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const double m = JsonValue(run.Out, "Step");
  EXPECT_EQ(m, 2.5);
  const double areaSize = 1 / (2 * kSize), volumeSize = 1 / kSize;
  EXPECT_NEAR(JsonValue(run.Out, "SlopeSize"), areaSize, std::max(0.05 * areaSize, 1.5 * m)) << run.Out;
  EXPECT_NEAR(JsonValue(run.Out, "IntegralBreadthSize"), volumeSize, 0.03 * volumeSize) << run.Out;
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

// A Pearson VII in s of half width w (Å⁻¹) and exponent m: its profile, and its Fourier coefficients
// 2^(1−ν)/Γ(ν)·ξ^ν·K_ν(ξ) with ν = m − ½ and ξ = 2π·a·L, a = w/√(2^(1/m) − 1).
struct TPearsonInS {
  double W, M;
  double A() const { return W / std::sqrt(std::pow(2.0, 1 / M) - 1); }
  double Profile(double x) const { return std::pow(1 + x * x / (A() * A()), -M); }
  double Coefficient(double l) const {
    const double nu = M - 0.5, xi = 2 * std::numbers::pi * A() * l;
    return xi < 1e-12 ? 1.0 : std::pow(2.0, 1 - nu) / std::tgamma(nu) * std::pow(xi, nu) * std::cyl_bessel_k(nu, xi);
  }
};

// A Cu Kα1/Kα2 scan (ratio ½) of one reflection with the profile shape in s, Poisson noise on a flat background.
std::string DoubletScan(const TPearsonInS& shape, double d, double peakCounts, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (int i = 0; i <= 1600; ++i) {
    const double t = 40 + 0.01 * i;
    const auto s = [t](double lambda) { return 2 * std::sin(t * std::numbers::pi / 360) / lambda; };
    const double mean =
        20 + peakCounts * (shape.Profile(s(1.540562) - 1 / d) + 0.5 * shape.Profile(s(1.544390) - 1 / d));
    text += CFormat("%.2f %d\n", t, std::poisson_distribution<int>(mean)(random));
  }
  return text;
}

// Like a laboratory pair of sample and instrument standard: Pearson VII shapes of exponent 1.3 (sample) and 1.5
// (standard) in s, Kα doublets, Poisson noise. ⟨L⟩vol of the corrected profile is 2∫A_sample/A_standard dL; its
// tails fall as s^−2.6, not as 1/s², so the variance method has nothing to stand on and must say so.
TEST(BatchLine, PearsonDoubletsWithNoise) {
  const TPearsonInS sample{0.004, 1.3}, instrument{0.0008, 1.5};
  const double d = 1.9134;  // 2θ ≈ 47.5°
  double volumeSize = 0;
  for (double l = 0.25; sample.Coefficient(l) > 1e-12; l += 0.5)
    volumeSize += 2 * 0.5 * sample.Coefficient(l) / instrument.Coefficient(l);
  testing::TempDir dir;
  dir.Write("sample.xy", DoubletScan(sample, d, 20000, 1));
  dir.Write("standard.xy", DoubletScan(instrument, d, 50000, 2));
  const TToolRun standardFit =
      RunTool(dir.Path(), "fit standard.xy --format 3 --range 41 55 --peak 47.48 --doublet --repeat 1");
  ASSERT_EQ(standardFit.Status, 0) << standardFit.Out;
  ASSERT_EQ(RunTool(dir.Path(), "standard standard.fit").Status, 0);
  const std::string line = "line sample.xy --format 3 --from sample.fit --standard oreval.std --json";

  const TToolRun fit = RunTool(dir.Path(), "fit sample.xy --format 3 --range 41 55 --peak 47.48 --doublet --repeat 1");
  ASSERT_EQ(fit.Status, 0) << fit.Out;
  const TToolRun run = RunTool(dir.Path(), line, false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const double ib = JsonValue(run.Out, "IntegralBreadthSize");
  if (std::isnan(ib)) {
    EXPECT_NE(run.Out.find("the integral-breadth size"), std::string::npos) << run.Out;
  } else {
    EXPECT_NEAR(ib, volumeSize, 0.03 * volumeSize) << run.Out;
  }
  EXPECT_NE(run.Out.find("\"VarianceSize\": null"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("D from variance is not available: the corrected profile's tails do not fall as 1/s²"),
            std::string::npos)
      << run.Out;
  EXPECT_EQ(run.Out.find("Kα2"), std::string::npos) << "fitted as doublets: no warning\n" << run.Out;

  // The same scan fitted without the doublet option: every peak holds both lines, and the page says so.
  const TToolRun single = RunTool(dir.Path(), "fit sample.xy --format 3 --range 41 55 --peak 47.48 --repeat 1");
  ASSERT_EQ(single.Status, 0) << single.Out;
  const TToolRun warned = RunTool(dir.Path(), line, false);
  ASSERT_EQ(warned.Status, 0) << warned.Out;
  EXPECT_NE(warned.Out.find("The scan's wavelengths include Kα2 (1.54439 Å, ratio 0.50), but the peaks were not "
                            "fitted as Kα1/Kα2 doublets"),
            std::string::npos)
      << warned.Out;
}

// The shared known-answer cases at the default settings: Lorentzian size broadening (open1: Al 111; open2: NaCl
// 111/222/333, whose strain broadening adds to the size's) on a Lorentzian instrument. ⟨L⟩area and ⟨L⟩vol of
// the whole sample profile come from each case's truth.json.
TEST(BatchLine, KnownAnswerScansAtTheDefaults) {
  const std::string shared = std::string(OREVAL_SOURCE_DIR) + "/../shared/testdata/sizestrain/";
  if (!std::filesystem::exists(shared + "open1_lorentz_Al_111/sample.xy"))
    GTEST_SKIP() << "shared size/strain scans not present";
  struct TReflection {
    const char* Case;
    double Angle, Low, High;
    double AreaSize, VolumeSize;
  };
  const TReflection reflections[] = {
      {"open1_lorentz_Al_111", 38.47, 30, 47, 125.0, 250.0},
      {"open2_wa_NaCl_111", 27.37, 22, 33, 118.78, 237.56},
      {"open2_wa_NaCl_111", 56.47, 50, 63, 103.36, 206.71},
      {"open2_wa_NaCl_111", 90.41, 82, 99, 84.97, 169.93},
  };
  for (const TReflection& r : reflections) {
    SCOPED_TRACE(CFormat("%s at %g", r.Case, r.Angle));
    testing::TempDir dir;
    dir.Write("sample.xy", ReadText(shared + r.Case + "/sample.xy"));
    dir.Write("standard.xy", ReadText(shared + r.Case + "/standard.xy"));
    const std::string range = CFormat("%g %g", r.Low, r.High);
    Fit(dir, "standard.xy", range, r.Angle);
    Fit(dir, "sample.xy", range, r.Angle);
    ASSERT_EQ(RunTool(dir.Path(), "standard standard.fit").Status, 0);
    const TToolRun run =
        RunTool(dir.Path(), "line sample.xy --format 3 --from sample.fit --standard oreval.std --json", false);
    ASSERT_EQ(run.Status, 0) << run.Out;
    const double m = JsonValue(run.Out, "Step");
    EXPECT_EQ(m, 5.0);
    EXPECT_NEAR(JsonValue(run.Out, "SlopeSize"), r.AreaSize, std::max(0.05 * r.AreaSize, 1.5 * m)) << run.Out;
    EXPECT_NEAR(JsonValue(run.Out, "IntegralBreadthSize"), r.VolumeSize, 0.03 * r.VolumeSize) << run.Out;
  }
}

}  // namespace
}  // namespace oreval
