// oreval-batch instrument and report: the instrument function from a fitted standard pattern, stored in the
// standard file, and the report of the shared three-order case against its known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analysis/instrument_function.h"
#include "bench/synthetic_scans.h"
#include "core/file_io.h"
#include "core/numtext.h"
#include "tests/cli/run_tool.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::RunTool;
using testing::TToolRun;

constexpr double kU = 0.006, kV = -0.003, kW = 0.004;  // deg²

double Fwhm(double twoTheta) {
  const double t = std::tan(twoTheta * std::numbers::pi / 360);
  return std::sqrt(kU * t * t + kV * t + kW);
}

// The number after "key": in a JSON text (the first one).
double JsonValue(const std::string& json, const std::string& key, std::size_t from = 0) {
  const auto at = json.find("\"" + key + "\": ", from);
  return at == std::string::npos ? NAN : AtoF(json.substr(at + key.size() + 4));
}

// A noise-free standard pattern of five lines as a two-column scan, fitted in one run: STD.fit.
void FitStandardPattern(const testing::TempDir& dir, const std::vector<double>& angles) {
  synthetic::TCase c{"pattern", 20.0, 0.01, 11000, {}, 10.0, 0.0, false};
  for (double x : angles) c.Peaks.push_back({x, 30000.0, Fwhm(x) / 2, Fwhm(x) / 2, 1.5, 1.5});
  std::string text;
  for (int i = 0; i < c.Count; ++i) {
    const double x = c.First + c.Step * i;
    text += CFormat("%.3f %.3f\n", x, synthetic::TrueIntensity(c, x));
  }
  dir.Write("std.xy", text);
  std::string peaks;
  for (double x : angles) peaks += CFormat(" --peak %.3f", x);
  const TToolRun fit = RunTool(dir.Path(), "fit std.xy --format 3 --range 20.5 129.5" + peaks + " --repeat 2");
  ASSERT_EQ(fit.Status, 0) << fit.Out;
}

TEST(BatchInstrument, FitsUVWStoresTheModelAndTheLinesAndReportsResiduals) {
  testing::TempDir dir;
  FitStandardPattern(dir, {30, 50, 70, 95, 120});
  dir.Write("oreval.std", "80 0.1 0.1 2 2\n0 0 0 0 0\nmeasured on the lab diffractometer\n");
  const TToolRun run = RunTool(dir.Path(), "instrument std.fit --json", false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NEAR(JsonValue(run.Out, "U"), kU, 0.02 * kU) << run.Out;
  EXPECT_NEAR(JsonValue(run.Out, "V"), kV, 0.02 * std::fabs(kV)) << run.Out;
  EXPECT_NEAR(JsonValue(run.Out, "W"), kW, 0.02 * kW) << run.Out;
  for (const char* key : {"UError", "VError", "WError"}) EXPECT_TRUE(std::isfinite(JsonValue(run.Out, key))) << key;
  EXPECT_LT(std::fabs(JsonValue(run.Out, "Residual")), 1e-3);

  const auto text = ReadTextFile(dir.File("oreval.std"));
  ASSERT_TRUE(text);
  const TStandardContent content = ReadStandardFile(*text);
  EXPECT_TRUE(content.Terminated);
  EXPECT_EQ(content.Lines.size(), 6u);  // the old entry and the five lines
  EXPECT_NE(content.Tail.find("measured on the lab diffractometer"), std::string::npos);
  const auto model = ReadInstrumentModel(*text);
  ASSERT_TRUE(model);
  EXPECT_NEAR(model->Full.U, kU, 0.02 * kU);
  EXPECT_EQ(model->Lines, 5);

  const TToolRun plain = RunTool(dir.Path(), "instrument std.fit --file other.std");
  ASSERT_EQ(plain.Status, 0) << plain.Out;
  EXPECT_NE(plain.Out.find("Instrument function from 5 lines, 30.000 to 120.000° 2theta"), std::string::npos)
      << plain.Out;
  const auto u = plain.Out.find("\nU = ");
  ASSERT_NE(u, std::string::npos) << plain.Out;
  EXPECT_NEAR(AtoF(plain.Out.substr(u + 5)), kU, 0.02 * kU);
  EXPECT_NE(plain.Out.find(" ± ", u), std::string::npos);
}

TEST(BatchInstrument, RefusesTooFewLinesAndMissingFiles) {
  testing::TempDir dir;
  FitStandardPattern(dir, {40, 90});
  const TToolRun few = RunTool(dir.Path(), "instrument std.fit");
  EXPECT_EQ(few.Status, 1);
  EXPECT_NE(few.Out.find("The instrument function needs at least 3 fitted lines of the standard; 2 given."),
            std::string::npos)
      << few.Out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("oreval.std")));
  EXPECT_EQ(RunTool(dir.Path(), "instrument missing.fit").Status, 1);
  EXPECT_EQ(RunTool(dir.Path(), "instrument").Status, 2);
}

// The shared known-answer case: NaCl 111/222/333, Lorentzian size with ⟨ε²(L)⟩ = ε₀²·L₀/L.
TEST(BatchReport, SharedThreeOrderCaseAgainstItsKnownAnswers) {
  const std::string source = std::string(OREVAL_SOURCE_DIR) + "/../shared/testdata/sizestrain/open2_wa_NaCl_111/";
  if (!std::filesystem::exists(source + "sample.xy")) GTEST_SKIP() << "the shared size/strain cases are absent";
  testing::TempDir dir;
  const double angles[] = {27.365524173219157, 56.470343258217426, 90.41085960445588};
  std::string standards, samples;
  for (int k = 1; k <= 3; ++k) {
    const std::string inst = CFormat("standard%d", k), sample = CFormat("sample%d", k);
    std::filesystem::copy_file(source + "standard.xy", dir.File(inst + ".xy"));
    std::filesystem::copy_file(source + "sample.xy", dir.File(sample + ".xy"));
    for (const std::string& name : {inst, sample}) {
      const TToolRun fit =
          RunTool(dir.Path(), CFormat("fit %s.xy --format 3 --range %.4f %.4f --peak %.4f --repeat 2", name.c_str(),
                                      angles[k - 1] - 2.5 * k, angles[k - 1] + 2.5 * k, angles[k - 1]));
      ASSERT_EQ(fit.Status, 0) << fit.Out;
    }
    standards += " " + inst + ".fit";
    samples += " " + sample + ".fit";
  }
  ASSERT_EQ(RunTool(dir.Path(), "standard" + standards + " --file oreval.std").Status, 0);
  const TToolRun run =
      RunTool(dir.Path(),
              "report" + samples + " --standard oreval.std --hkl 111 --hkl 222 --hkl 333 --json --page r.svg", false);
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("r.svg")));
  // Per order: the total profile's ⟨L⟩vol (Scherrer K = 1, Voigt, Fourier) and ⟨L⟩area (Fourier slope).
  const struct {
    const char* Hkl;
    double Volume, Area;
  } orders[] = {{"111", 237.5626, 118.7813}, {"222", 206.7111, 103.3555}, {"333", 169.9305, 84.9652}};
  const auto size = [&](const std::string& method, const std::string& reflection) {
    const auto at = run.Out.find("\"Method\": \"" + method + "\", \"Reflection\": \"" + reflection + "\"");
    return at == std::string::npos ? NAN : JsonValue(run.Out, "Value", at);
  };
  for (const auto& o : orders) {
    SCOPED_TRACE(o.Hkl);
    EXPECT_NEAR(size("Scherrer (integral breadth, K = 1)", o.Hkl), o.Volume, 0.02 * o.Volume);
    EXPECT_NEAR(size("Voigt single-line", o.Hkl), o.Volume, 0.02 * o.Volume);
    EXPECT_NEAR(size("Fourier single-line <L>vol", o.Hkl), o.Volume, 0.02 * o.Volume);
    EXPECT_NEAR(size("Fourier single-line <L>area", o.Hkl), o.Area, 0.05 * o.Area);
  }
  const auto wa = run.Out.find("\"WarrenAverbach\": [");
  ASSERT_NE(wa, std::string::npos);
  const struct { double L, Eps; } strain[] = {{50, 0.00212}, {100, 0.00150}, {150, 0.00122}};
  for (const auto& s : strain) {
    const auto at = run.Out.find(CFormat("{\"L\": %g, ", s.L), wa);
    ASSERT_NE(at, std::string::npos) << s.L;
    EXPECT_NEAR(JsonValue(run.Out, "Value", at), s.Eps, 0.05 * s.Eps) << "L = " << s.L;
  }
  // The per-order sizes hold the strain broadening, which grows with the order; the Williamson-Hall line does
  // not: the agreement check must say so.
  EXPECT_NE(run.Out.find("\"First\": \"Voigt single-line\", \"Second\": \"Williamson-Hall, Voigt\", \"Reflection\": "
                         "\"333\""),
            std::string::npos);
  EXPECT_NE(run.Out.find("\"Agree\": false"), std::string::npos);
}

TEST(BatchReport, UsageErrors) {
  testing::TempDir dir;
  EXPECT_EQ(RunTool(dir.Path(), "report").Status, 2);
  EXPECT_EQ(RunTool(dir.Path(), "report a.fit").Status, 2);  // no --standard
  const TToolRun hkl = RunTool(dir.Path(), "report a.fit --standard s.std --hkl 11");
  EXPECT_EQ(hkl.Status, 2);
  EXPECT_NE(hkl.Out.find("--hkl takes three Miller indices"), std::string::npos);
  EXPECT_EQ(RunTool(dir.Path(), "report a.fit --standard s.std --k 0").Status, 2);
}

}  // namespace
}  // namespace oreval
