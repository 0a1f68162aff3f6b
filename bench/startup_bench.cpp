// The batch tool as a whole process: start-up alone (--help), `info` of the 300-point scan of case (a),
// and the case-(a) fit from its starting fit file. Set OREVAL_BATCH_UNDER_TEST to time another build.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/synthetic_scans.h"

extern char** environ;

namespace {

// Writes the scan of case (a) with Poisson counts and its displaced starting model once.
const std::string& StartupDirectory() {
  static const std::string dir = [] {
    const std::string d = oreval::benchfiles::MakeDirectory("oreval-startup");
    auto ws = std::make_unique<oreval::Workspace>();
    oreval::synthetic::Load(*ws, oreval::synthetic::OneSplitPeak(), 1);
    oreval::benchfiles::WriteXyScan(*ws, d + "a.xy");
    oreval::benchfiles::WriteStartingFit(*ws, d);
    return d;
  }();
  return dir;
}

std::string BatchExecutable() {
  const char* other = std::getenv("OREVAL_BATCH_UNDER_TEST");
  return other && *other ? other : OREVAL_BATCH_EXE;
}

// Runs the tool directly (no shell) with its output discarded; the child's CPU time goes into cpu.
bool RunProcess(const std::vector<std::string>& args, double& cpuSeconds) {
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimeProcess(benchmark::State& state, std::vector<std::string> args) {
  std::filesystem::current_path(StartupDirectory());
  args.insert(args.begin(), BatchExecutable());
  double cpu = 0;
  for (auto _ : state)
    if (!RunProcess(args, cpu)) state.SkipWithError("the batch tool failed");
  state.counters["process_cpu_ms"] = 1e3 * cpu / static_cast<double>(state.iterations());
}

void BM_Help(benchmark::State& state) { TimeProcess(state, {"--help"}); }
void BM_Info300(benchmark::State& state) { TimeProcess(state, {"info", "a.xy", "--format", "3"}); }
void BM_FitCaseA(benchmark::State& state) {
  TimeProcess(state, {"fit", "a.xy", "--format", "3", "--from", "start.fit", "--no-save"});
}
BENCHMARK(BM_Help)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Info300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitCaseA)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
