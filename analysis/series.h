// A series of frames fitted from one starting model: in parallel (each frame from that model) or sequentially
// (each from the previous frame's result, the last good one after a failure). The engine of the batch tool's
// series command and of the desktop's "Fit series..."; it reads frames through a TFrameSource and reports each
// frame's rows, status and plotted values to its caller.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/workspace.h"
#include "fit/fit_request.h"
#include "scanio/frame_source.h"

namespace oreval {

enum class TFrameStatus { Ok, Unconverged, Failed, NotRead };
// "ok", "unconverged", "failed", "" (not read): the status column of a series table.
const char* FrameStatusText(TFrameStatus status);

struct TFrameResult {
  std::string Rows;    // one line per peak: the columns of oreval.dat, stop reason, χ², iterations, status
  std::string Errors;  // lines "NAME: why" for the user
  TFrameStatus Status = TFrameStatus::NotRead;
  std::vector<std::pair<double, double>> Plot;  // value and σ per plotted parameter, per peak
};

class TSeriesRun {
 public:
  // request: how the first frame (of a chain) is set up; later frames of a chain keep the model it set up.
  // stop is read before each frame.
  TSeriesRun(const TFitRequest& request, TFrameSource& source, const Workspace& start, std::vector<int> plotted,
             const std::atomic<bool>& stop);

  // Loads the frame into ws and fits it; first: the full request.
  TFrameResult Fit(Workspace& ws, const TFrame& frame, bool first);

  // Every frame from the starting model, jobs at a time; done(i, result) in any order.
  template <typename TDone>
  void Parallel(const std::vector<TFrame>& frames, int jobs, TDone done) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
      auto ws = std::make_unique<Workspace>();
      for (std::size_t i; !Stop_ && (i = next.fetch_add(1)) < frames.size();) {
        *ws = Start_;
        done(i, Fit(*ws, frames[i], true));
      }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < std::min<int>(jobs, static_cast<int>(frames.size())); ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
  }

  // Each frame from the last good result before it (the starting model for the first).
  template <typename TDone>
  void Sequential(const std::vector<TFrame>& frames, TDone done) {
    auto ws = std::make_unique<Workspace>(Start_);
    std::optional<TFitModel> lastGood;
    for (std::size_t i = 0; i < frames.size() && !Stop_; ++i) {
      const TFitModel before = ws->Fit;
      TFrameResult r = Fit(*ws, frames[i], !lastGood);
      if (r.Status == TFrameStatus::Ok || r.Status == TFrameStatus::Unconverged)
        lastGood = ws->Fit;
      else
        ws->Fit = lastGood ? *lastGood : before;  // the next frame starts where this one did
      done(i, std::move(r));
    }
  }

 private:
  void Finish(Workspace& ws, const TFitRunReport& report, const std::string& name, TFrameResult& result,
              std::string& errors);

  TFitRequest First_, Continue_;
  TFrameSource& Source_;
  const Workspace& Start_;
  std::vector<int> Plotted_;
  const std::atomic<bool>& Stop_;
};

}  // namespace oreval
