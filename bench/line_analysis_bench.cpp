// Single-line analysis benchmark: one whole computation (grid, profiles, deconvolution, coefficients,
// distribution, breadth estimates) of a two-peak cluster at 1024 points, and the same with its four files.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "analysis/single_line.h"
#include "fit/peak_results.h"

namespace oreval {
namespace {

// Times the single-line analysis on a two-peak model whose parameters are set by hand, so no fit
// has to run first. One benchmark passes this standard as text and computes in memory; the other
// passes it as a file with a scratch directory for output. The lone 0 ends the list, and of the
// three entries the one at 40° lies nearest to both peaks.
constexpr const char* kStandard = "28.5 0.03 0.035 1.6 1.4\n40 0.035 0.04 1.5 1.3\n55 0.04 0.045 1.4 1.3\n0\n";

std::unique_ptr<Workspace> TwoPeakCluster() {
  auto ws = std::make_unique<Workspace>();
  const double peaks[2][4] = {{5000, 40.0, 0.12, 1.3}, {1800, 40.35, 0.15, 1.6}};
  for (int i = 0; i < 2; ++i) {
    // Parameters count from 1: peak 0 fills entries 1 to 6 and peak 1 entries 7 to 12.
    float* a = &ws->Fit.Params[6 * i];
    // Solves (1 + k·w²)^-m = 1/2 for k, with w the half width at half maximum and m the exponent.
    // The first peak, w = 0.12 and m = 1.3, gives 0.704 / 0.0144, about 48.9.
    const double k = (std::pow(2.0, 1 / peaks[i][3]) - 1) / (peaks[i][2] * peaks[i][2]);
    a[1] = static_cast<float>(peaks[i][0]);
    a[2] = static_cast<float>(peaks[i][1]);
    a[3] = a[5] = static_cast<float>(k);
    a[4] = a[6] = static_cast<float>(peaks[i][3]);
  }
  ws->Fit.PeakCount = 2;
  ws->Fit.PeakFlags = {true, true};
  ParamsToPeaks(*ws);
  ws->LineAnalysis.DataPoints = 1024;
  ws->LineAnalysis.Interval = 2.5f;
  ws->Scan.Stem = "bench";
  return ws;
}

void BM_SingleLineCompute(benchmark::State& state) {
  const auto ws = TwoPeakCluster();
  for (auto _ : state) {
    TSingleLineResult r = ComputeSingleLineAnalysis(*ws, kStandard);
    if (!r.Ok) state.SkipWithError(r.Error.c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SingleLineCompute)->Unit(benchmark::kMicrosecond);

void BM_SingleLineRun(benchmark::State& state) {
  const auto ws = TwoPeakCluster();
  const auto dir = std::filesystem::temp_directory_path() / "oreval_line_bench";
  std::filesystem::create_directories(dir);
  const std::string standard = (dir / "oreval.std").string();
  // Written once, ahead of the timed loop.
  FILE* f = std::fopen(standard.c_str(), "w");
  std::fputs(kStandard, f);
  std::fclose(f);
  for (auto _ : state) {
    TSingleLineResult r = RunSingleLineAnalysis(*ws, standard, dir.string() + "/");
    if (!r.Ok) state.SkipWithError(r.Error.c_str());
    benchmark::DoNotOptimize(r);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SingleLineRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oreval
