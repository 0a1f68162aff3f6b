// oreval-batch series: many frames fitted from one starting model, in parallel (each from that model) or
// sequentially (each from the previous result), one table in frame order, an optional plot.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "analysis/series.h"
#include "cli/commands.h"
#include "cli/fit_setup.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/shard.h"
#include "core/numtext.h"
#include "display/series_plot.h"
#include "fit/fit_problem.h"
#include "fit/peak_results.h"
#include "scanio/frame_source.h"

namespace oreval::batch {
namespace {

constexpr const char* kSeriesHelp =
    "usage: oreval-batch series [--format N] [--block K] --from FITFILE [--sequential] [--order-by KEY]\n"
    "         [-j N] [-o TABLE] [--plot OUT.svg|.png PARAM[,PARAM...]] [--settings FILE] [--shard K/N]\n"
    "         [--weighting poisson|counts|unit] [--traditional] SCAN...\n"
    "Fits every frame of the SCANs (each scan, range or frame of a file holding several: XRDML, RAS, RASX,\n"
    "BRML, RAW4 ranges, HDF5/NeXus stacks; --block K takes only the K-th of each file) from the starting model,\n"
    "flags and range of FITFILE (as \"Load a file but retain actual parameters\" does) and writes one row per\n"
    "peak per frame to standard output or TABLE: the columns of oreval.dat (the frame named STEM, or STEM:K in a\n"
    "file of several), then the stop reason, chi-square, the iterations and a status: ok, unconverged (the row\n"
    "stands, the widths may be far from the minimum) or failed (no values).\n"
    "By default frames run in parallel (-j, default the number of cores), each from FITFILE's model. With\n"
    "--sequential each frame starts from the previous frame's result, in the order given, as F6 does by hand;\n"
    "after a failed frame the next starts from the last good one.\n"
    "--order-by KEY orders the frames first: name (the last number in the file name), frame (as given), or a\n"
    "value per frame the reader gives (HDF5/NeXus datasets such as temperature or time).\n"
    "--plot draws the parameters (PLOT_NAMES) with their standard uncertainties against the frame number or the\n"
    "order key.\n"
    "A progress bar shows on standard error when it is a terminal. Ctrl-C stops after the frames in hand: the\n"
    "table holds the frames done so far, a last line and a note say so (exit 130).\n"
    "--shard K/N fits only the K-th of N nearly equal consecutive blocks of the frames, after a first line\n"
    "naming the shard; \"oreval-batch merge\" joins the N tables into the table of a single run (a sequential\n"
    "shard starts again from FITFILE: the merged table marks the seam).\n";

// The usage text with the plot parameters filled in.
std::string SeriesHelp() {
  std::string text = kSeriesHelp;
  const std::string mark = "PLOT_NAMES";
  if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), PlotParameterNames());
  return text;
}

// Ctrl-C asks the run to stop after the frames in hand; a second one ends the program at once.
std::atomic<bool> gInterrupted{false};
extern "C" void OnInterrupt(int) { gInterrupted = true; }

struct TPlotRequest {
  std::string Path;
  std::vector<int> Parameters;
};

std::optional<TPlotRequest> ReadPlotOption(const TOptions& options, std::ostream& err) {
  const auto& words = options.Values("--plot");
  if (words.size() < 2) return TPlotRequest{};
  TPlotRequest request{words[words.size() - 2], {}};
  std::string list = words.back();
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    const std::string name = list.substr(from, comma - from);
    const auto parameter = PlotParameter(name);
    if (!parameter) {
      err << "oreval-batch: --plot takes OUT.svg|.png and parameters among " << PlotParameterNames() << ", not '"
          << name << "'\n";
      return std::nullopt;
    }
    request.Parameters.push_back(*parameter);
    from = comma + 1;
  }
  return request;
}

}  // namespace

int RunSeries(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--format", 1},
                    {"--block", 1},
                    {"--settings", 1},
                    {"--from", 1},
                    {"-j", 1},
                    {"-o", 1},
                    {"--shard", 1},
                    {"--weighting", 1},
                    {"--order-by", 1},
                    {"--plot", 2}},
                   {"--traditional", "--sequential", "--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << SeriesHelp();
    return kExitOk;
  }
  TFitSetup setup;
  if (options.Positional().empty() || !options.Value("--from") || !ReadFitSetup(options, setup, io.Err)) {
    io.Err << SeriesHelp();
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
  std::optional<TShard> shardOption;
  if (auto text = options.Value("--shard")) {
    shardOption = ParseShard(*text);
    if (!shardOption) {
      io.Err << "oreval-batch: --shard takes K/N, the K-th of N blocks (1 <= K <= N)\n";
      return kExitUsage;
    }
  }
  const auto plot = ReadPlotOption(options, io.Err);
  if (!plot) return kExitUsage;
  const bool sequential = options.Has("--sequential");

  // The starting model and the settings once; each frame starts from a copy (parallel) or the chain does.
  auto start = std::make_unique<Workspace>();
  {
    HeadlessPlatform platform(io.Err);
    if (!LoadStartingFit(*start, platform, setup, io.Err) || !ReadBatchSettings(*start, setup.Load, io.Err))
      return kExitFailure;
  }
  std::optional<int> block;
  if (options.Value("--block")) block = setup.Load.Block;
  TFrameSource source(options.Positional(), setup.Load.Format, block, start->Scan.FileFormat);
  std::vector<TFrame> frames = source.List();

  // Order keys: every frame must have one, or the order would be a guess.
  std::vector<double> keys;
  const std::string orderKey = options.Value("--order-by").value_or("");
  if (!orderKey.empty()) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const auto key = source.Key(frames[i], i, orderKey);
      if (!key) {
        io.Err << source.Path(frames[i]) << TFrameSource::Suffix(frames[i]) << ": no value of '" << orderKey
               << "' to order by (name, frame, or a value per frame the reader gives, such as an HDF5 dataset)\n";
        return kExitUsage;
      }
      keys.push_back(*key);
    }
    std::vector<std::size_t> order(frames.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<TFrame> sorted;
    std::vector<double> sortedKeys;
    for (std::size_t i : order) {
      sorted.push_back(frames[i]);
      sortedKeys.push_back(keys[i]);
    }
    frames = std::move(sorted);
    keys = std::move(sortedKeys);
  }
  std::optional<TShardHeader> shard;
  std::size_t firstFrame = 0;
  if (shardOption) {
    shard = TShardHeader{*shardOption, frames.size(), sequential};
    const TShardBlock range = ShardBlock(*shardOption, frames.size());
    firstFrame = range.First;
    frames = std::vector<TFrame>(frames.begin() + static_cast<std::ptrdiff_t>(range.First),
                                 frames.begin() + static_cast<std::ptrdiff_t>(range.End));
    if (!keys.empty())
      keys = std::vector<double>(keys.begin() + static_cast<std::ptrdiff_t>(range.First),
                                 keys.begin() + static_cast<std::ptrdiff_t>(range.End));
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

  // Plot curves: one per parameter and peak, filled in frame order.
  std::vector<TPlotCurve> curves;
  const auto addToPlot = [&](std::size_t i, const TFrameResult& r) {
    const double x = keys.empty() ? static_cast<double>(firstFrame + i + 1) : keys[i];
    const std::size_t peaks = plot->Parameters.empty() ? 0 : r.Plot.size() / plot->Parameters.size();
    for (std::size_t p = 0; p < plot->Parameters.size(); ++p)
      for (std::size_t j = 0; j < peaks; ++j) {
        auto it = std::find_if(curves.begin(), curves.end(), [&](const TPlotCurve& c) {
          return c.Parameter == plot->Parameters[p] && c.Peak == static_cast<int>(j);
        });
        if (it == curves.end())
          it = curves.insert(curves.end(), {plot->Parameters[p], static_cast<int>(j), {}, {}, {}});
        it->X.push_back(x);
        it->Y.push_back(r.Plot[p * peaks + j].first);
        it->Sigma.push_back(r.Plot[p * peaks + j].second);
      }
  };

  // Rows are written as soon as every earlier frame is done; results of later frames wait in memory.
  std::vector<std::optional<TFrameResult>> pending(frames.size());
  std::mutex lock;
  std::size_t written = 0, finished = 0;
  bool allOk = true;
  const bool terminal = isatty(STDERR_FILENO) && &io.Err == &std::cerr;
  TProgressBar progress(io.Err, frames.size(), terminal);
  const auto done = [&](std::size_t i, TFrameResult r) {
    std::lock_guard<std::mutex> guard(lock);
    pending[i] = std::move(r);
    ++finished;
    for (; written < frames.size() && pending[written]; ++written) {
      TFrameResult& w = *pending[written];
      if (!w.Errors.empty()) {
        progress.Finish();
        io.Err << w.Errors;
      }
      table << w.Rows;
      allOk = allOk && (w.Status == TFrameStatus::Ok || w.Status == TFrameStatus::Unconverged);
      if (!plot->Path.empty() && w.Status != TFrameStatus::NotRead) addToPlot(written, w);
      pending[written].reset();
    }
    table.flush();
    progress.Update(finished);
  };

  gInterrupted = false;
  struct sigaction action {
  }, previous{};
  action.sa_handler = OnInterrupt;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);
  TSeriesRun run(RequestOf(setup), source, *start, plot->Parameters, gInterrupted);
  if (sequential)
    run.Sequential(frames, done);
  else
    run.Parallel(frames, jobs, done);
  sigaction(SIGINT, &previous, nullptr);
  progress.Finish();

  int status = allOk ? kExitOk : kExitFailure;
  if (gInterrupted) {
    const std::string note = CFormat("interrupted after %zu of %zu frames", written, frames.size());
    table << "# oreval-batch series " << note << '\n' << std::flush;
    io.Err << "oreval-batch series: " << note << "; the table holds the frames done so far\n";
    status = 130;
  }
  if (!plot->Path.empty()) {
    const std::string xLabel = orderKey.empty() || orderKey == "frame" ? "Frame" : orderKey;
    if (!WritePage([&](Surface& surface) { DrawSeriesPlot(surface, plot->Parameters, curves, xLabel); }, plot->Path,
                   io.Err))
      status = status == kExitOk ? kExitFailure : status;
  }
  return status;
}

}  // namespace oreval::batch
