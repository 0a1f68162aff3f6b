// Size and strain through the whole batch route: fit, standard, single-line analysis per order, Warren–Averbach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "core/numtext.h"
#include "tests/cli/run_tool.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::RunTool;
using testing::TToolRun;

constexpr double kLambda = 1.541838;  // the mean wavelength the analysis maps angles with
constexpr double kD1 = 3.2563709882833276;
constexpr double kPi = std::numbers::pi;

// One reflection order made in reciprocal space s = 2 sin θ / λ: the Fourier transform of
// A(L) = A_instrument · A_size · A_strain with a Lorentzian instrument (half width wI in s), a Lorentzian size
// part (integral breadth beta) and a Gaussian strain part of rms strain eps, mapped point by point to 2θ.
std::string OrderScan(int order, double wI, double beta, double eps) {
  const double s0 = order / kD1;
  const double sigma = eps * s0;
  const double dl = 1.0;
  std::vector<double> a;
  for (double l = 0; l <= 4000; l += dl)
    a.push_back(std::exp(-2 * kPi * wI * l - 2 * beta * l - 2 * kPi * kPi * sigma * sigma * l * l));
  auto profile = [&](double s) {
    double sum = 0.5 * a[0];
    for (std::size_t i = 1; i < a.size(); ++i) sum += a[i] * std::cos(2 * kPi * static_cast<double>(i) * dl * (s - s0));
    return 2 * sum * dl;
  };
  const double peak = profile(s0);
  auto twoTheta = [](double s) { return 360 / kPi * std::asin(s * kLambda / 2); };
  std::string text;
  for (double t = twoTheta(s0 - 0.03); t <= twoTheta(s0 + 0.03); t += 0.005) {
    const double s = 2 * std::sin(t * kPi / 360) / kLambda;
    text += CFormat("%.4f %.3f\n", t, 10000 * profile(s) / peak);
  }
  return text;
}

double OrderAngle(int order) { return 360 / kPi * std::asin(order * kLambda / (2 * kD1)); }

// Fits scan NAME.xy around the given angle and returns whether the fit file NAME.fit came out.
bool Fit(const testing::TempDir& dir, const std::string& name, double center, double halfRange) {
  const TToolRun run = RunTool(dir.Path(), CFormat("fit %s.xy --format 3 --range %.4f %.4f --peak %.4f --repeat 2",
                                                   name.c_str(), center - halfRange, center + halfRange, center));
  EXPECT_EQ(run.Status, 0) << name << ": " << run.Out;
  return run.Status == 0;
}

struct TStrainPoint {
  double L, Value;
};

std::vector<TStrainPoint> StrainRms(const std::string& json) {
  std::vector<TStrainPoint> points;
  for (auto at = json.find("{\"L\": "); at != std::string::npos; at = json.find("{\"L\": ", at + 1)) {
    const auto value = json.find("\"Value\": ", at);
    points.push_back({AtoF(json.substr(at + 6)), AtoF(json.substr(value + 9))});
  }
  return points;
}

double StrainNear(const std::vector<TStrainPoint>& points, double l) {
  const TStrainPoint* best = nullptr;
  for (const auto& p : points)
    if (!best || std::fabs(p.L - l) < std::fabs(best->L - l)) best = &p;
  return best ? best->Value : NAN;
}

// Single-line analysis of each order with the one standard, then Warren–Averbach: the wa JSON.
std::string Analyse(const testing::TempDir& dir, const std::vector<std::string>& samples, double interval,
                    const std::string& out) {
  std::filesystem::create_directory(dir.File(out));
  std::string orders;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    const TToolRun line =
        RunTool(dir.Path(), CFormat("line %s.xy --format 3 --from %s.fit --standard oreval.std "
                                    "--order %d --interval %g --out %s --json",
                                    samples[i].c_str(), samples[i].c_str(), k, interval, out.c_str()));
    EXPECT_EQ(line.Status, 0) << line.Out;
    orders += CFormat(" --order %d=%s/%s.f%d", k, out.c_str(), samples[i].c_str(), k);
  }
  const TToolRun wa =
      RunTool(dir.Path(), "wa" + orders + " --step " + out + "/" + samples[0] + ".a3 --out " + out + " --json", false);
  EXPECT_EQ(wa.Status, 0) << wa.Out;
  return wa.Out;
}

TEST(WarrenAverbachEndToEnd, RecoversAKnownGaussianStrainWhateverTheInterval) {
  testing::TempDir dir;
  // <L>area 100 Å; the strain part makes the profiles of the higher orders far from Lorentzian, which the fitted
  // Pearson VII shapes follow to within about 10 % in the strain at L = 50 … 150 Å.
  const double wI = 4e-4, beta = 1.0 / 200, eps = 0.002;
  std::vector<std::string> strained, sizeOnly;
  std::string standards;
  for (int k = 1; k <= 3; ++k) {
    const std::string inst = CFormat("inst%d", k), sample = CFormat("sample%d", k), size = CFormat("size%d", k);
    dir.Write(inst + ".xy", OrderScan(k, wI, 0, 0));
    dir.Write(sample + ".xy", OrderScan(k, wI, beta, eps));
    dir.Write(size + ".xy", OrderScan(k, wI, beta, 0));
    const double halfRange = 0.025 * kLambda / std::cos(OrderAngle(k) * kPi / 360) * 180 / kPi;
    for (const std::string& name : {inst, sample, size}) ASSERT_TRUE(Fit(dir, name, OrderAngle(k), halfRange));
    standards += " " + inst + ".fit";
    strained.push_back(sample);
    sizeOnly.push_back(size);
  }
  const TToolRun standard = RunTool(dir.Path(), "standard" + standards + " --file oreval.std");
  ASSERT_EQ(standard.Status, 0) << standard.Out;

  const auto fine = StrainRms(Analyse(dir, strained, 5, "d5"));
  const auto coarse = StrainRms(Analyse(dir, strained, 10, "d10"));
  const auto control = StrainRms(Analyse(dir, sizeOnly, 5, "size"));
  for (double l : {50.0, 100.0, 150.0}) {
    SCOPED_TRACE(l);
    EXPECT_NEAR(StrainNear(fine, l), eps, 0.2 * eps);
    EXPECT_NEAR(StrainNear(coarse, l), StrainNear(fine, l), 0.05 * StrainNear(fine, l)) << "Δ = 10 Å against 5 Å";
  }
  for (const auto& p : control) {
    if (p.L >= 50 && p.L <= 300) {
      EXPECT_LE(std::fabs(p.Value), 5e-4) << "size only, L = " << p.L;
    }
  }
}

// The shared known-answer case: NaCl 111/222/333 with ⟨ε²(L)⟩ = ε₀²·L₀/L.
TEST(WarrenAverbachEndToEnd, NaClThreeOrdersGiveTheKnownStrain) {
  const std::string source = std::string(OREVAL_SOURCE_DIR) + "/../shared/testdata/sizestrain/open2_wa_NaCl_111/";
  if (!std::filesystem::exists(source + "sample.xy")) GTEST_SKIP() << "the shared size/strain cases are absent";
  testing::TempDir dir;
  const double angles[] = {27.365524173219157, 56.470343258217426, 90.41085960445588};
  std::vector<std::string> samples;
  std::string standards;
  for (int k = 1; k <= 3; ++k) {
    // One copy per order, so each fit keeps its own fit file.
    const std::string inst = CFormat("standard%d", k), sample = CFormat("sample%d", k);
    std::filesystem::copy_file(source + "standard.xy", dir.File(inst + ".xy"));
    std::filesystem::copy_file(source + "sample.xy", dir.File(sample + ".xy"));
    ASSERT_TRUE(Fit(dir, inst, angles[k - 1], 2.5 * k));
    ASSERT_TRUE(Fit(dir, sample, angles[k - 1], 2.5 * k));
    standards += " " + inst + ".fit";
    samples.push_back(sample);
  }
  ASSERT_EQ(RunTool(dir.Path(), "standard" + standards + " --file oreval.std").Status, 0);
  const std::string wa = Analyse(dir, samples, 5, "out");
  const auto strain = StrainRms(wa);
  const struct { double L, Eps; } truth[] = {{50, 0.00212}, {100, 0.00150}, {150, 0.00122}};
  // Lorentzian profiles throughout: the fitted shapes are close to exact, so a few per cent.
  for (const auto& t : truth) EXPECT_NEAR(StrainNear(strain, t.L), t.Eps, 0.1 * t.Eps) << "L = " << t.L;
  // The size ⟨L⟩area = 125 Å from the size coefficients, whose orders' files end where their deconvolution
  // stopped (zeros there must not enter the intercepts), and from the start after the files' conditioned hook.
  const auto number = [&](const char* key) {
    const auto at = wa.find(std::string("\"") + key + "\": ");
    return at == std::string::npos ? NAN : AtoF(wa.substr(at + std::strlen(key) + 4));
  };
  EXPECT_NEAR(number("SlopeSize"), 125, 7.5) << wa;
  EXPECT_NEAR(number("DistributionSize"), 125, 7.5) << wa;
}

}  // namespace
}  // namespace oreval
