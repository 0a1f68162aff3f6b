// oreval-batch series: many scans fitted from one starting model, in parallel, one table in input order.
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli/commands.h"
#include "cli/fit_setup.h"
#include "cli/options.h"
#include "cli/shard.h"
#include "fit/peak_results.h"

namespace oreval::batch {
namespace {

constexpr const char* kSeriesHelp =
    "usage: oreval-batch series [--format N] --from FITFILE [-j N] [-o TABLE] [--settings FILE] [--shard K/N]\n"
    "         SCAN...\n"
    "Fits every SCAN from the starting model, flags and range of FITFILE (as \"Load a file but retain\n"
    "actual parameters\" does) and writes one row per peak per scan, in the columns of oreval.dat, to\n"
    "standard output or TABLE. Scans run in parallel (-j, default the number of cores); rows keep the\n"
    "order of the scans. A scan that fails is reported on stderr and skipped.\n"
    "--shard K/N fits only the K-th of N nearly equal consecutive blocks of the SCAN list, after a first line\n"
    "naming the shard; \"oreval-batch merge\" joins the N tables into the table of a single run.\n";

struct TScanResult {
  std::string Rows;
  std::string Errors;
  bool Ok = false;
};

TScanResult FitOne(const TFitSetup& common, const std::string& scan) {
  TScanResult result;
  std::ostringstream err;
  TFitSetup setup = common;
  setup.Load.Scan = scan;
  auto ws = std::make_unique<Workspace>();
  HeadlessPlatform platform(err);
  if (PrepareFit(*ws, platform, setup, err)) {
    const TFitOutcome outcome = RunBatchFit(*ws, 0);
    if (outcome.Completed) {
      result.Rows = ResultLines(*ws);
      result.Ok = true;
      // The row stands, but the user is told that its widths may be far from the minimum.
      if (outcome.Summary.StopReason != TStopReason::Converged)
        err << scan << ": " << FitEndingText(outcome.Summary) << '\n';
    } else {
      err << scan << ": " << outcome.Failure << '\n';
    }
  }
  result.Errors = err.str();
  return result;
}

}  // namespace

int RunSeries(const std::vector<std::string>& args, TStreams io) {
  TOptions options(
      {{"--format", 1}, {"--settings", 1}, {"--from", 1}, {"-j", 1}, {"-o", 1}, {"--shard", 1}, {"--weighting", 1}},
      {"--traditional", "--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kSeriesHelp;
    return kExitOk;
  }
  TFitSetup setup;
  if (options.Positional().empty() || !options.Value("--from") || !ReadFitSetup(options, setup, io.Err)) {
    io.Err << kSeriesHelp;
    return kExitUsage;
  }
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (auto j = options.Value("-j")) {
    const auto n = ParseInt(*j);
    if (!n || *n < 1) {
      io.Err << "oreval-batch: -j takes a number of parallel fits, 1 or more\n";
      return kExitUsage;
    }
    jobs = *n;
  }
  std::vector<std::string> scans = options.Positional();
  std::optional<TShardHeader> shard;
  if (auto text = options.Value("--shard")) {
    const auto parsed = ParseShard(*text);
    if (!parsed) {
      io.Err << "oreval-batch: --shard takes K/N, the K-th of N blocks (1 <= K <= N)\n";
      return kExitUsage;
    }
    shard = TShardHeader{*parsed, scans.size()};
    const TShardBlock block = ShardBlock(*parsed, scans.size());
    scans = std::vector<std::string>(scans.begin() + static_cast<std::ptrdiff_t>(block.First),
                                     scans.begin() + static_cast<std::ptrdiff_t>(block.End));
  }
  std::ofstream file;
  if (auto o = options.Value("-o")) {
    file.open(*o, std::ios::binary | std::ios::app);
    if (!file) {
      io.Err << *o << ": cannot be written\n";
      return kExitFailure;
    }
  }
  std::ostream& table = file.is_open() ? static_cast<std::ostream&>(file) : io.Out;
  if (shard) table << ShardHeaderLine(*shard) << '\n' << std::flush;

  // Workers take scans in turn; rows are written as soon as every earlier scan is done.
  std::vector<TScanResult> results(scans.size());
  std::vector<char> done(scans.size(), 0);
  std::atomic<std::size_t> next{0};
  std::mutex lock;
  std::size_t written = 0, finished = 0;
  bool allOk = true;
  const bool progress = isatty(STDERR_FILENO) && &io.Err == &std::cerr;
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < scans.size();) {
      TScanResult r = FitOne(setup, scans[i]);
      std::lock_guard<std::mutex> guard(lock);
      results[i] = std::move(r);
      done[i] = 1;
      ++finished;
      for (; written < scans.size() && done[written]; ++written) {
        io.Err << results[written].Errors;
        table << results[written].Rows;
        allOk = allOk && results[written].Ok;
        results[written] = {};
      }
      table.flush();
      if (progress) io.Err << "\r" << finished << " of " << scans.size() << " scans fitted" << std::flush;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < std::min<int>(jobs, static_cast<int>(scans.size())); ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  if (progress) io.Err << '\n';
  return allOk ? kExitOk : kExitFailure;
}

}  // namespace oreval::batch
