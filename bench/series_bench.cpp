// The batch tool's series command on 200 noisy scans of the five-overlapping-peaks case, at -j 1 and -j 2.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/synthetic_scans.h"
#include "core/file_io.h"
#include "core/numtext.h"
#include "fit/fit_file.h"

namespace {

constexpr int kScans = 200;

// Writes the scans and the starting fit file once; returns the directory.
const std::string& SeriesDirectory() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "oreval-series-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const std::string d = pattern + "/";
    auto ws = std::make_unique<oreval::Workspace>();
    for (int k = 0; k < kScans; ++k) {
      oreval::synthetic::Load(*ws, oreval::synthetic::FiveOverlapping(), static_cast<unsigned>(k + 1));
      std::string text;
      for (int i = 0; i < ws->Scan.Count; ++i)
        text += oreval::CFormat("%.3f %.0f\n", static_cast<double>(ws->Scan.Angles[i]),
                                static_cast<double>(ws->Scan.Intensities[i]));
      oreval::WriteFileAtomically(d + oreval::CFormat("scan%03d.xy", k), text);
    }
    // The starting model: the displaced starting peaks, a range just inside the scan.
    ws->Fit.FitLow += 0.05f;
    ws->Fit.FitHigh -= 0.05f;
    ws->Scan.Dir = d;
    ws->Scan.Stem = "start";
    ws->Scan.Ext = ".xy";
    ws->Scan.DialogName = d + "start.xy";
    oreval::WriteFileAtomically(d + "start.fit", oreval::EncodeFitFile(*ws));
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
  state.counters["scans_per_second"] =
      benchmark::Counter(static_cast<double>(kScans) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Series)->Arg(1)->Arg(2)->ArgName("jobs")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
