// Fit benchmarks on synthetic scans: one model evaluation with its normal-matrix accumulation, and one
// complete fit run (five passes) from displaced starting peaks.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/synthetic_scans.h"
#include "fit/fit_driver.h"
#include "fit/marquardt.h"

namespace oreval {
namespace {

// Times the fit at two levels on the synthetic scan that a case number picks; numbers above 2 give
// the doublet. The evaluation benchmark lays out the fit's arrays once and then repeats a single
// coefficient call on them. The complete-fit benchmark instead prepares one workspace and fits a
// new copy of it in each iteration, with the copying kept out of the time.
synthetic::TCase CaseOf(int index) {
  switch (index) {
    case 0:
      return synthetic::OneSplitPeak();
    case 1:
      return synthetic::FiveOverlapping();
    case 2:
      return synthetic::TenPeaksWide();
    default:
      return synthetic::OneDoublet();
  }
}

// One evaluation of χ², alpha and beta with every parameter of every peak refined (as from pass 2 on).
void BM_Evaluation(benchmark::State& state) {
  const synthetic::TCase c = CaseOf(static_cast<int>(state.range(0)));
  Workspace ws;
  synthetic::Load(ws, c, 1);
  PeaksToParams(ws);
  int first = 0;
  const int ndata = FitPointCount(ws, first);
  std::vector<float> x(1), y(1), sig(1);
  for (int j = 1; j <= ndata; ++j) {
    x.push_back(ws.Scan.Angles[first + j]);
    y.push_back(ws.Scan.Intensities[first + j]);
    sig.push_back(std::sqrt(std::fabs(y.back() + 0.001f)));
  }
  const int ma = ParamCount(ws.Fit.PeakCount);
  std::vector<int16_t> ia(ma + 1, 1);
  ia[BackgroundParamIndex(ws.Fit.PeakCount, 0)] = ia[BackgroundParamIndex(ws.Fit.PeakCount, 1)] = 0;
  auto alpha = nr::dmatrix(1, ma + 1, 1, ma + 1);
  std::vector<double> beta(ma + 1);
  TFitOptions options;
  options.Model = ProfileOptionsOf(ws);
  options.Threads = static_cast<int>(state.range(1));
  TCoefficientScratchPtr scratch;
  const TFitData data{x.data(), y.data(), sig.data(), ndata};
  float chisq = 0;
  TFitQuality quality;
  for (auto _ : state) {
    MarquardtCoefficients(data, ws.Fit.Params.data(), ia.data(), ma, alpha, beta.data(), chisq, options, quality,
                          scratch);
    benchmark::DoNotOptimize(chisq);
  }
  state.counters["points"] = ndata;
  state.counters["mfit"] = ma - 2;
  state.counters["evaluations/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(c.Name);
}

// A complete run from the displaced starting peaks: the traditional protocol (converge 0: five passes within
// MaxTotalIterations) or the default that goes on until converged (converge 1).
void BM_CompleteFit(benchmark::State& state) {
  const synthetic::TCase c = CaseOf(static_cast<int>(state.range(0)));
  Workspace prepared;
  synthetic::Load(prepared, c, 1);
  prepared.Settings.FitUntilConverged = state.range(1) != 0;
  int iterations = 0;
  double chisq = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Workspace ws = prepared;
    state.ResumeTiming();
    TFitReporter quiet;
    if (FitHeadless(ws, quiet) != TFitStatus::Completed) state.SkipWithError("fit failed");
    iterations = ws.Fit.Results.TotalIterations;
    chisq = ws.Fit.Results.Chisq;
    benchmark::DoNotOptimize(ws.Fit.Params);
  }
  state.counters["iterations"] = iterations;
  state.counters["chisq"] = chisq;
  state.SetLabel(c.Name);
}

BENCHMARK(BM_Evaluation)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->ArgNames({"case", "threads"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_CompleteFit)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"case", "converge"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace oreval
