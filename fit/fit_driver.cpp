// Start-fit command and fit run: data selection, refine flags, five passes, convergence, reports.
#include "fit/fit_driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <new>

#include "core/arith_fault.h"
#include "core/numtext.h"
#include "fit/fit_file.h"
#include "fit/peak_results.h"

namespace oreval {

namespace {

int PeaksInUse(const Workspace& ws) { return std::clamp<int>(ws.Fit.PeakCount, 0, kMaxPeaks); }

TFitProgress ProgressOf(const TFitModel& fit) {
  return {fit.TotalIterations, fit.Chisq, fit.ChisqOld, fit.Reliability};
}

std::array<bool*, 6> RefineFlagsOf(TPeak& p) {
  return {&p.RefinePosition, &p.RefineIntensity, &p.RefineWhmLeft,
          &p.RefineWhmRight, &p.RefineExpoLeft,  &p.RefineExpoRight};
}

// Notices become message boxes; captions and states have nowhere to go without a dialog.
class TPlatformNotices : public TFitReporter {
 public:
  explicit TPlatformNotices(Platform& platform) : Platform_(platform) {}
  void Notice(const std::string& text, const std::string& caption) override {
    Platform_.MessageBox(text, caption, TMsgIcon::None, TMsgButtons::Ok, false);
  }

 private:
  Platform& Platform_;
};

}  // namespace

namespace {

// The fit points are the scan points first + j·spacing, j = 1..count; see FitPointCount.
int CountFitPoints(const Workspace& ws, int spacing, int& first) {
  const TPointRange points = ScanPoints(ws.Scan);
  const int count = points.End;
  const auto& angles = ws.Scan.Angles;
  int ndata = 1;
  for (int k = points.First; k < count; k += spacing)
    if (ws.Fit.FitLow <= angles[static_cast<std::size_t>(k)] && angles[static_cast<std::size_t>(k)] <= ws.Fit.FitHigh)
      ++ndata;
  first = points.First;
  while (first < count && !(angles[static_cast<std::size_t>(first)] > ws.Fit.FitLow)) ++first;
  const int available = first < count ? (count - 1 - first) / spacing : 0;
  return std::min(ndata, available);
}

}  // namespace

int FitPointCount(const Workspace& ws, int& first) {
  return CountFitPoints(ws, std::max<int>(1, ws.Fit.DataSpacing), first);
}

namespace {

void RestoreRefineFlags(Workspace& ws, const TFitSession& session) {
  for (int j = 0; j < session.PeakCount; ++j) {
    const auto flags = RefineFlagsOf(ws.Fit.Peaks[static_cast<std::size_t>(j)]);
    for (std::size_t f = 0; f < flags.size(); ++f) *flags[f] = session.RefineFlags[static_cast<std::size_t>(j)][f];
  }
}

bool StopNow(TFitModel& fit, std::atomic<bool>* stop) {
  if (stop && stop->load(std::memory_order_relaxed)) fit.StopRequested = true;
  return fit.StopRequested;
}

}  // namespace

TFitSummary RunFitPasses(Workspace& ws, const TFitOptions& options, TFitReporter& dialog, std::atomic<bool>* stop) {
  TFitModel& fit = ws.Fit;
  fit.StopRequested = false;
  fit.Chisq = 0;
  fit.Reliability = 0;
  fit.TotalIterations = 0;
  fit.Covariance.clear();
  fit.CovarianceParams.clear();
  dialog.State(ProgressOf(fit));

  TFitProblem problem = BuildFitProblem(ws);
  problem.Model.Doublet = options.Doublet;
  problem.MinimumPearsonExponent = options.MinimumPearsonExponent;
  const int ma = problem.Size();
  const int spacing = std::max(1, options.DataSpacing);
  int first = 0;
  const int ndata = CountFitPoints(ws, spacing, first);

  auto x = nr::vector(ndata), y = nr::vector(ndata), sig = nr::vector(ndata);
  auto covar = nr::dmatrix(1, ma + 1, 1, ma + 1), alpha = nr::dmatrix(1, ma + 1, 1, ma + 1);
  nr::Require(x), nr::Require(y), nr::Require(sig), nr::Require(covar), nr::Require(alpha);

  for (int j = 1; j <= ndata; ++j) {
    const auto i = static_cast<std::size_t>(first + j * spacing);
    x[j] = ws.Scan.Angles[i];
    y[j] = ws.Scan.Intensities[i];
    sig[j] = static_cast<float>(std::sqrt(std::fabs(static_cast<double>(y[j]) + 0.001)));
  }

  TEngineOptions engine;
  engine.Model = problem.Model;
  engine.MinimumPearsonExponent = problem.MinimumPearsonExponent;
  engine.Threads = options.Threads;
  const TFitData data{x.Base(), y.Base(), sig.Base(), ndata};
  float* a = fit.Params.data();
  TFitSummary summary;
  summary.FitPoints = ndata;
  std::vector<int16_t> ia;

  for (int pass = 1; pass <= kPasses; ++pass) {
    int failed = 0;
    float lambda = -1;
    ia = problem.RefineFlags(pass);  // the exponents are held in pass 1
    TMarquardtState state;
    MarquardtStep(state, dialog, data, a, ia.data(), ma, covar, alpha, fit.Chisq, engine, lambda);
    fit.Reliability = state.Quality.Reliability;
    fit.ResidualError = state.Quality.ResidualError;
    while (failed < options.Iterations && fit.TotalIterations < options.MaxTotalIterations && !StopNow(fit, stop)) {
      ++fit.TotalIterations;
      fit.ChisqOld = fit.Chisq;
      const float reliability = fit.Reliability;
      MarquardtStep(state, dialog, data, a, ia.data(), ma, covar, alpha, fit.Chisq, engine, lambda);
      fit.Reliability = std::max(state.Quality.Reliability, reliability);
      fit.ResidualError = state.Quality.ResidualError;
      dialog.State(ProgressOf(fit));
      if (options.Progress && options.Progress(ProgressOf(fit))) fit.StopRequested = true;
      const float gain = fit.ChisqOld - fit.Chisq;
      if (fit.Chisq > fit.ChisqOld)
        failed = 0;
      else if (fit.Chisq == 0 ? gain == 0 : gain / fit.Chisq < options.Convergence)
        ++failed;  // an exact fit (χ² 0 twice) cannot improve: counted as failed instead of dividing 0 by 0
    }
    summary.Evaluations += state.Evaluations;
    summary.FreeParameters = state.mfit;
    MarquardtRelease(state);
  }
  for (int b = 0; b < kBackgroundParams; ++b)
    fit.Background[static_cast<std::size_t>(b)] = a[BackgroundParamIndex(problem.Peaks, b)];
  ParamsToPeaks(ws);

  summary.StopReason = fit.StopRequested                                   ? TStopReason::StoppedByUser
                       : fit.TotalIterations >= options.MaxTotalIterations ? TStopReason::IterationLimit
                                                                           : TStopReason::Converged;
  summary.Chisq = fit.Chisq;
  summary.Reliability = fit.Reliability;
  summary.ResidualError = fit.ResidualError;
  summary.Iterations = fit.TotalIterations;
  // The engine's curvature belongs to the last evaluated vector that was accepted: the minimum found.
  SummariseCovariance(summary, problem, ia.data(), alpha, summary.FreeParameters);
  StoreCovariance(ws, summary);
  return summary;
}

bool BeginFit(Workspace& ws, Platform* platform, TFitSession& session) {
  TFitModel& fit = ws.Fit;
  if (fit.PeakCount < 1) {
    if (platform) platform->Message(kNoPeaksText, "Error", TMsgIcon::Stop, true);
    return false;
  }
  const int peaks = PeaksInUse(ws);
  if (fit.SameShape && peaks > 1)
    for (int j = 1; j < peaks; ++j) {
      TPeak& p = fit.Peaks[static_cast<std::size_t>(j)];
      p.RefineWhmLeft = p.RefineWhmRight = p.RefineExpoLeft = p.RefineExpoRight = false;
    }
  if (fit.Symmetric)
    for (int j = 0; j < kMaxPeaks; ++j) {
      TPeak& p = fit.Peaks[static_cast<std::size_t>(j)];
      p.RefineWhmRight = p.RefineExpoRight = false;
    }
  session.PeakCount = peaks;
  for (int j = 0; j < peaks; ++j) {
    TPeak& p = fit.Peaks[static_cast<std::size_t>(j)];
    const auto flags = RefineFlagsOf(p);
    const bool outside = !(fit.FitLow <= p.Position && p.Position <= fit.FitHigh);
    for (std::size_t f = 0; f < flags.size(); ++f) {
      session.RefineFlags[static_cast<std::size_t>(j)][f] = *flags[f];
      if (outside) *flags[f] = false;
    }
  }
  if (platform) platform->EnableMenus(false);
  return true;
}

TFitRunResult RunFit(Workspace& ws, const TFitOptions& options, TFitReporter& dialog, std::atomic<bool>* stop) {
  const auto start = std::chrono::steady_clock::now();
  TFitRunResult result;
  ClearFloatingPointFlags();
  try {
    PeaksToParams(ws);
    CheckFloatingPoint();
    result.Summary = RunFitPasses(ws, options, dialog, stop);
  } catch (const ArithmeticFault&) {
    ClearFloatingPointFlags();
    result.Status = TFitRunStatus::ArithmeticFault;
  } catch (const nr::AllocationFailure& failure) {
    result.Status = TFitRunStatus::OutOfMemory;
    result.FailureText = failure.what();
  } catch (const std::bad_alloc&) {
    result.Status = TFitRunStatus::OutOfMemory;
    result.FailureText = "allocation failure";
  }
  if (result.Status != TFitRunStatus::Completed) {
    result.Summary = {};
    result.Summary.StopReason = TStopReason::Fault;
    result.Summary.Iterations = ws.Fit.TotalIterations;
  }
  result.Summary.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

TFitRunResult RunFit(Workspace& ws, TFitReporter& dialog, std::atomic<bool>* stop) {
  return RunFit(ws, FitOptionsOf(ws), dialog, stop);
}

void AdoptFitResults(Workspace& ws, const Workspace& run) {
  TFitModel& to = ws.Fit;
  const TFitModel& from = run.Fit;
  to.Params = from.Params;
  to.Peaks = from.Peaks;
  to.Background = from.Background;
  to.Chisq = from.Chisq;
  to.ChisqOld = from.ChisqOld;
  to.Reliability = from.Reliability;
  to.ResidualError = from.ResidualError;
  to.TotalIterations = from.TotalIterations;
  to.StopRequested = from.StopRequested;
  to.Covariance = from.Covariance;
  to.CovarianceParams = from.CovarianceParams;
}

bool AskRepeatFit(Platform& platform) {
  return platform.MessageBox(kFitCompleteText, kFitCompleteCaption, TMsgIcon::Question, TMsgButtons::YesNo, true) ==
         TMsgResult::Yes;
}

void ReportFitFailure(Platform& platform, const TFitRunResult& result) {
  if (result.Status == TFitRunStatus::ArithmeticFault) {
    platform.Message(kFloatingPointErrorText, kFloatingPointErrorCaption, TMsgIcon::Stop, true);
    platform.Message(kFitFaultText, kFitFaultCaption, TMsgIcon::Stop, true);
  } else if (result.Status == TFitRunStatus::OutOfMemory) {
    platform.Message(result.FailureText, kFitMemoryCaption, TMsgIcon::Stop, true);
  }
}

void EndFit(Workspace& ws, Platform& platform, const TFitSession& session, bool completed, const TFitHooks& hooks) {
  if (completed) {
    ws.State.FitShown = true;
    SaveFitFiles(ws, &platform);
    platform.ShowWindow(TChildWindow::FitGraphics, TWindowShow::Show);
    WriteFitTempFile(ws, hooks.TempFileDirectory);
    ws.State.StatusText = PaddedStatus(kPromptFitDone);
    platform.UpdateStatus();
  }
  RestoreRefineFlags(ws, session);
  platform.EnableMenus(true);
}

void CMStartFit(Workspace& ws, Platform& platform, const TFitHooks& hooks, TFitReporter* dialog) {
  TFitSession session;
  if (!BeginFit(ws, &platform, session)) return;
  TPlatformNotices notices(platform);
  TFitReporter& reporter = dialog ? *dialog : notices;
  platform.SetCursor(TCursor::Wait);
  bool completed = false;
  for (;;) {
    const TFitRunResult result = RunFit(ws, reporter, nullptr);
    if (result.Status != TFitRunStatus::Completed) {
      platform.SetCursor(TCursor::Arrow);
      ReportFitFailure(platform, result);
      break;
    }
    if (!AskRepeatFit(platform)) {
      completed = true;
      break;
    }
    platform.Repaint();
    reporter.Caption(kCaptionFitting, false);
  }
  platform.SetCursor(TCursor::Arrow);
  EndFit(ws, platform, session, completed, hooks);
}

TFitHeadlessStatus FitHeadless(Workspace& ws, TFitReporter& progress, std::atomic<bool>* stop, TFitSummary* summary) {
  TFitSession session;
  if (!BeginFit(ws, nullptr, session)) return TFitHeadlessStatus::NoPeaks;
  const TFitRunResult result = RunFit(ws, progress, stop);
  RestoreRefineFlags(ws, session);
  if (summary) *summary = result.Summary;
  switch (result.Status) {
    case TFitRunStatus::Completed:
      return TFitHeadlessStatus::Completed;
    case TFitRunStatus::ArithmeticFault:
      return TFitHeadlessStatus::ArithmeticFault;
    case TFitRunStatus::OutOfMemory:
      break;
  }
  return TFitHeadlessStatus::OutOfMemory;
}

std::array<std::string, 6> FitStateTexts(const TFitProgress& p) {
  const auto blankIfZero = [](double v, const char* format) { return v == 0 ? std::string() : CFormat(format, v); };
  std::array<std::string, 6> t;
  t[0] = blankIfZero(p.TotalIterations, "%3.0f");
  t[1] = p.Chisq == 0 ? "preparing, please wait!" : (p.Chisq < p.ChisqOld ? "success!" : "failed!");
  t[2] = blankIfZero(p.Reliability, "%6.2f");
  t[3] = blankIfZero(p.Chisq, "%3.0f");
  t[4] = CFormat("%3.0f", static_cast<double>(p.ChisqOld));
  t[5] = CFormat("%3.3f", static_cast<double>(p.ChisqOld) - static_cast<double>(p.Chisq));
  return t;
}

int FitPointCount(const Workspace& ws) {
  int first = 0;
  return FitPointCount(ws, first);
}

int FreeParameterCount(const Workspace& ws) {
  const auto trial = std::make_unique<Workspace>(ws);  // large: kept off the stack
  TFitSession session;
  if (!BeginFit(*trial, nullptr, session)) return 0;
  const std::vector<int16_t> flags = BuildFitProblem(*trial).RefineFlags(kPasses);
  return static_cast<int>(std::count(flags.begin() + 1, flags.end(), 1));
}

}  // namespace oreval
