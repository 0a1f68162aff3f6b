// The batch tool's series command: 200 noisy scans of the five-overlapping-peaks case at -j 1 and -j 2, and a
// long series of frames whose peak shifts and broadens with a known law, fitted in parallel (-j 2) and
// sequentially, with the fitted law, the failed frames and the peak memory of the run. OREVAL_SERIES_FRAMES
// sets the long series' length (default 10 000); OREVAL_SERIES_BASELINE names another oreval-batch (an
// earlier build) whose parallel mode runs on the same frames as "baseline".
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/synthetic_scans.h"

extern char** environ;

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

// The law of the long series: frame k of n at 30 + 0.2·k/n degrees, half widths 0.06 + 0.02·k/n.
int LawFrames() {
  const char* text = std::getenv("OREVAL_SERIES_FRAMES");
  return text && std::atoi(text) > 1 ? std::atoi(text) : 10000;
}
double LawPosition(int k) { return 30.0 + 0.2 * k / LawFrames(); }
double LawWidth(int k) { return 0.06 + 0.02 * k / LawFrames(); }

oreval::synthetic::TCase LawCase(int k) {
  const double w = LawWidth(k);
  return {"law", 29.0, 0.01, 300, {{LawPosition(k), 5000, w, w, 1.5, 1.5}}, 40.0, 1.0, false};
}

const std::string& LawDirectory() {
  static const std::string dir = [] {
    const std::string d = oreval::benchfiles::MakeDirectory("oreval-series-law");
    auto ws = std::make_unique<oreval::Workspace>();
    std::string list;
    for (int k = 0; k < LawFrames(); ++k) {
      oreval::synthetic::Load(*ws, LawCase(k), static_cast<unsigned>(k + 1));
      const std::string name = oreval::CFormat("f%05d.xy", k);
      oreval::benchfiles::WriteXyScan(*ws, d + name);
      list += name + "\n";
    }
    oreval::synthetic::Load(*ws, LawCase(0), 1);
    oreval::benchfiles::WriteStartingFit(*ws, d);
    oreval::WriteFileAtomically(d + "frames.txt", list);
    return d;
  }();
  return dir;
}

// Runs a shell command and returns its exit status and its peak resident memory in MB.
std::pair<int, double> RunMeasured(const std::string& command) {
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return {-1, 0};
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

struct TLawFit {
  double PositionSlope = NAN, WidthSlope = NAN;
  int Rows = 0, Failed = 0;
};

// The straight lines through the fitted positions and left half widths against the frame number.
TLawFit FitLaw(const std::string& table) {
  std::ifstream in(table);
  double n = 0, sx = 0, sxx = 0, sp = 0, sxp = 0, sw = 0, sxw = 0;
  TLawFit law;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string v; std::getline(fields, v, '\t');) f.push_back(v);
    if (f.size() < 13 || f[0].size() < 2) continue;
    ++law.Rows;
    if (f.size() >= 17 && f[16] == "failed") {
      ++law.Failed;
      continue;
    }
    const double x = std::atof(f[0].c_str() + 1), p = std::atof(f[1].c_str()), w = std::atof(f[6].c_str());
    n += 1, sx += x, sxx += x * x, sp += p, sxp += x * p, sw += w, sxw += x * w;
  }
  const double d = n * sxx - sx * sx;
  if (n > 1 && d > 0) {
    law.PositionSlope = (n * sxp - sx * sp) / d;
    law.WidthSlope = (n * sxw - sx * sw) / d;
  }
  return law;
}

// mode 0: parallel on two cores; 1: sequential; 2: the baseline's parallel mode on two cores.
void BM_SeriesLaw(benchmark::State& state) {
  const char* baseline = std::getenv("OREVAL_SERIES_BASELINE");
  const int mode = static_cast<int>(state.range(0));
  if (mode == 2 && !baseline) {
    state.SkipWithError("OREVAL_SERIES_BASELINE names no earlier oreval-batch");
    return;
  }
  const std::string& dir = LawDirectory();
  const std::string program = mode == 2 ? baseline : OREVAL_BATCH_EXE;
  const std::string command = "cd '" + dir + "' && rm -f table.tsv && '" + program +
                              "' series --format 3 --from start.fit " + (mode == 1 ? "--sequential" : "-j 2") +
                              " -o table.tsv $(cat frames.txt) 2> /dev/null";
  double peak = 0;
  for (auto _ : state) {
    const auto [status, megabytes] = RunMeasured(command);
    if (status != 0 && status != 1) state.SkipWithError("the series command failed");
    peak = std::max(peak, megabytes);
  }
  const TLawFit law = FitLaw(dir + "table.tsv");
  const double n = LawFrames();
  state.counters["frames_per_second"] =
      benchmark::Counter(n * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = peak;
  state.counters["failed_frames"] = law.Failed;
  // Relative errors of the fitted law's slopes (true: 0.2/n per frame for the position, 0.02/n for the width).
  state.counters["position_slope_error"] = std::fabs(law.PositionSlope / (0.2 / n) - 1);
  state.counters["width_slope_error"] = std::fabs(law.WidthSlope / (0.02 / n) - 1);
}
BENCHMARK(BM_SeriesLaw)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("mode")
    ->UseRealTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
