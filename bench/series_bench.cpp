// The batch tool's series command on 200 noisy scans of the five-overlapping-peaks case, at -j 1 and -j 2.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_files.h"
#include "bench/synthetic_scans.h"

namespace {

constexpr int kScans = 200;

// Writes the scans and the starting fit file once; returns the directory.
const std::string& SeriesDirectory() {
  static const std::string dir = [] {
    const std::string d = oreval::benchfiles::MakeDirectory("oreval-series");
    auto ws = std::make_unique<oreval::Workspace>();
    for (int k = 0; k < kScans; ++k) {
      oreval::synthetic::Load(*ws, oreval::synthetic::FiveOverlapping(), static_cast<unsigned>(k + 1));
      oreval::benchfiles::WriteXyScan(*ws, d + oreval::CFormat("scan%03d.xy", k));
    }
    oreval::benchfiles::WriteStartingFit(*ws, d);
    return d;
  }();
  return dir;
}

void BM_Series(benchmark::State& state) {
  const std::string& dir = SeriesDirectory();
  const std::string command = "cd '" + dir + "' && '" + OREVAL_BATCH_EXE + "' series --format 3 --from start.fit -j " +
                              std::to_string(state.range(0)) + " scan*.xy > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("the series command failed");
  }
  state.counters["scans_per_second"] = benchmark::Counter(
      static_cast<double>(kScans) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Series)->Arg(1)->Arg(2)->ArgName("jobs")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
