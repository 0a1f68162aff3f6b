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

// Runs the peak fit, either as a menu command with messages or headless. BeginFit saves the refine
// flags and switches off those of peaks outside the fitting range; RunFit copies the peaks into
// the parameter vector, lets RunFitPasses refine it and turns exceptions into a status. Once
// BeginFit has returned true, the flags must be restored, as EndFit and FitHeadless do, or the
// peaks outside stay fixed. FreeParameterCount needs no restoring because it works on a copy.
int PeaksInUse(const Workspace& ws) { return std::clamp<int>(ws.Fit.PeakCount, 0, kMaxPeaks); }

TFitProgress ProgressOf(const TFitModel& fit) {
  return {fit.Results.TotalIterations, fit.Results.Chisq, fit.Results.ChisqOld, fit.Results.Reliability};
}

// Saving and restoring both index the flags by this order, so one list serves both. The pointers
// lead into the peak itself and are valid only while it stays in place.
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
  // Held by reference: the platform must outlive this reporter.
  Platform& Platform_;
};

}  // namespace

float PointSigma(float y, TWeighting weighting) {
  switch (weighting) {
    case TWeighting::Counts:
      return static_cast<float>(std::sqrt(std::max(static_cast<double>(y), 1.0)));
    case TWeighting::Unit:
      return 1.0f;
    case TWeighting::Poisson:
      break;
  }
  return static_cast<float>(std::sqrt(std::fabs(static_cast<double>(y) + 0.001)));
}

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
  // Limits the number so that first + j·spacing stays inside the scan: with 10 points, first = 3
  // and spacing 2, three steps fit and the last one lands on index 9.
  const int available = first < count ? (count - 1 - first) / spacing : 0;
  return std::min(ndata, available);
}

}  // namespace

// A spacing below 1 is raised to 1; zero would keep the counting loop from advancing and then
// divide by zero.
int FitPointCount(const Workspace& ws, int& first) {
  return CountFitPoints(ws, std::max<int>(1, ws.Fit.DataSpacing), first);
}

namespace {

// Uses the peak count saved by BeginFit, so a later change of PeakCount does not alter which peaks
// are restored.
void RestoreRefineFlags(Workspace& ws, const TFitSession& session) {
  for (int j = 0; j < session.PeakCount; ++j) {
    const auto flags = RefineFlagsOf(ws.Fit.Peaks[static_cast<std::size_t>(j)]);
    for (std::size_t f = 0; f < flags.size(); ++f) *flags[f] = session.RefineFlags[static_cast<std::size_t>(j)][f];
  }
}

bool StopNow(TFitModel& fit, std::atomic<bool>* stop) {
  if (stop && stop->load(std::memory_order_relaxed)) fit.Results.StopRequested = true;
  return fit.Results.StopRequested;
}

}  // namespace

TFitSummary RunFitPasses(Workspace& ws, const TFitOptions& options, TFitReporter& dialog, std::atomic<bool>* stop) {
  TFitModel& fit = ws.Fit;
  TFitResults& results = fit.Results;
  results.StopRequested = false;
  results.Chisq = 0;
  results.Reliability = 0;
  results.TotalIterations = 0;
  results.Covariance.clear();
  results.CovarianceParams.clear();
  dialog.State(ProgressOf(fit));

  const TFitProblem problem = BuildFitProblem(ws, options);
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
    sig[j] = PointSigma(y[j], options.Weighting);
  }

  const TFitData data{x.Base(), y.Base(), sig.Base(), ndata};
  float* a = fit.Params.data();
  TFitSummary summary;
  summary.FitPoints = ndata;
  summary.Weighting = options.Weighting;
  std::vector<int16_t> ia;

  // The traditional protocol ends the run at MaxTotalIterations. Going on until converged, a pass that meets
  // that budget runs on until its own convergence test ends it, and passes go on (with the last pass's flags
  // after the fifth) while a pass still gains more than Convergence from its start: a pass can also end on a run
  // of rejected steps whose damping has grown too large, and a new pass starts the damping afresh. The first pass
  // from the second on that gains no more ends the run; the remaining of the five only initialise, as after the
  // budget.
  const int budget = options.MaxTotalIterations;
  const int cap = options.UntilConverged ? kContinuedIterationFactor * std::max(budget, 1) : budget;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.TimeLimitSeconds);
  bool ranOut = false;     // the cap or the time limit ended a pass
  bool finished = false;   // converged past the budget: the remaining passes only initialise
  bool improving = false;  // the last pass gained more than Convergence
  for (int pass = 1; pass <= kPasses || (options.UntilConverged && improving && !ranOut && !results.StopRequested);
       ++pass) {
    int failed = 0;
    double lambda = -1;
    ia = problem.RefineFlags(std::min(pass, kPasses));  // the exponents are held in pass 1
    TMarquardtState state;
    MarquardtStep(state, dialog, data, a, ia.data(), ma, covar, alpha, results.Chisq, options, lambda);
    results.Reliability = state.Quality.Reliability;
    results.ResidualError = state.Quality.ResidualError;
    const float passStart = results.Chisq;
    const auto mayGoOn = [&] {
      if (finished || failed >= options.Iterations || StopNow(fit, stop)) return false;
      if (results.TotalIterations < budget) return true;
      if (!options.UntilConverged) return false;
      if (results.TotalIterations >= cap || std::chrono::steady_clock::now() > deadline) {
        ranOut = true;
        return false;
      }
      return true;
    };
    while (mayGoOn()) {
      ++results.TotalIterations;
      results.ChisqOld = results.Chisq;
      const float reliability = results.Reliability;
      MarquardtStep(state, dialog, data, a, ia.data(), ma, covar, alpha, results.Chisq, options, lambda);
      results.Reliability = std::max(state.Quality.Reliability, reliability);
      results.ResidualError = state.Quality.ResidualError;
      dialog.State(ProgressOf(fit));
      if (options.Progress && options.Progress(ProgressOf(fit))) results.StopRequested = true;
      const float gain = results.ChisqOld - results.Chisq;
      if (results.Chisq > results.ChisqOld)
        failed = 0;
      else if (results.Chisq == 0 ? gain == 0 : gain / results.Chisq < options.Convergence)
        ++failed;  // an exact fit (χ² 0 twice) cannot improve: counted as failed instead of dividing 0 by 0
    }
    if (!finished) {
      const double passGain = static_cast<double>(passStart) - static_cast<double>(results.Chisq);
      improving = results.Chisq > 0 ? passGain / results.Chisq >= options.Convergence : passGain > 0;
      if (options.UntilConverged && pass >= 2 && results.TotalIterations >= budget && failed >= options.Iterations &&
          !improving)
        finished = true;
    }
    summary.Evaluations += state.Evaluations;
    summary.FreeParameters = state.mfit;
    summary.Passes = pass;
    MarquardtRelease(state);
  }
  for (int b = 0; b < kBackgroundParams; ++b)
    fit.Background[static_cast<std::size_t>(b)] = a[BackgroundParamIndex(problem.Peaks, b)];
  ParamsToPeaks(ws);

  if (results.StopRequested)
    summary.StopReason = TStopReason::StoppedByUser;
  else if (options.UntilConverged)
    summary.StopReason = ranOut || improving ? TStopReason::IterationLimit : TStopReason::Converged;
  else
    summary.StopReason = results.TotalIterations >= budget ? TStopReason::IterationLimit : TStopReason::Converged;
  results.Ending = {true, summary.StopReason, options.Weighting};
  summary.Chisq = results.Chisq;
  summary.Reliability = results.Reliability;
  summary.ResidualError = results.ResidualError;
  summary.Iterations = results.TotalIterations;
  // The engine's curvature belongs to the last evaluated vector that was accepted: the minimum found.
  SummariseCovariance(summary, problem, ia.data(), alpha, summary.FreeParameters);
  StoreCovariance(ws, summary);
  return summary;
}

// Without a platform it works silently, showing no message and leaving the menus alone. A false
// result means that nothing was changed.
bool BeginFit(Workspace& ws, Platform* platform, TFitSession& session) {
  TFitModel& fit = ws.Fit;
  if (fit.PeakCount < 1) {
    if (platform) platform->Message(kNoPeaksText, "Error", TMsgIcon::Stop, true);
    return false;
  }
  const int peaks = PeaksInUse(ws);
  // Peaks after the first lose their width and exponent flags. This and the symmetry rule come
  // before the saving below, so restoring the session does not bring these flags back.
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
    // Both limits count as inside. The negated form treats a position that is not a number as
    // outside.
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
    try {
      CheckFloatingPoint();
    } catch (const ArithmeticFault&) {
      throw ArithmeticFault("a width or exponent of the starting model is zero or out of range");
    }
    result.Summary = RunFitPasses(ws, options, dialog, stop);
  } catch (const ArithmeticFault& fault) {
    ClearFloatingPointFlags();
    result.Status = TFitStatus::ArithmeticFault;
    result.Error = fault.what();
    result.Caption = kFitFaultCaption;
  } catch (const nr::AllocationFailure& failure) {
    result.Status = TFitStatus::OutOfMemory;
    result.Error = failure.what();
    result.Caption = kFitMemoryCaption;
  } catch (const std::bad_alloc&) {
    result.Status = TFitStatus::OutOfMemory;
    result.Error = "allocation failure";
    result.Caption = kFitMemoryCaption;
  }
  result.Ok = result.Status == TFitStatus::Completed;
  if (!result.Ok) {
    result.Summary = {};
    result.Summary.StopReason = TStopReason::Fault;
    result.Summary.Iterations = ws.Fit.Results.TotalIterations;
    result.Summary.FaultCause = result.Error;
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
  to.Results = from.Results;
}

bool AskRepeatFit(Platform& platform) {
  return platform.MessageBox(kFitCompleteText, kFitCompleteCaption, TMsgIcon::Question, TMsgButtons::YesNo, true) ==
         TMsgResult::Yes;
}

void ReportFitFailure(Platform& platform, const TFitRunResult& result) {
  if (result.Status == TFitStatus::ArithmeticFault) {
    platform.Message(kFloatingPointErrorText, kFloatingPointErrorCaption, TMsgIcon::Stop, true);
    // The traditional recommendation, then what went wrong in words.
    const std::string cause = result.Error.empty() ? std::string() : "\n\nCause: " + result.Error + ".";
    platform.Message(kFitFaultText + cause, kFitFaultCaption, TMsgIcon::Stop, true);
  } else if (result.Status == TFitStatus::OutOfMemory) {
    platform.Message(result.Error, result.Caption, TMsgIcon::Stop, true);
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

TRunVerdict ConcludeRun(Workspace& ws, const Workspace& run, Platform& platform, const TFitRunResult& result,
                        const std::function<void(const TFitSummary&)>& showEnding) {
  if (result.Status != TFitStatus::Completed) {
    ReportFitFailure(platform, result);
    return TRunVerdict::Failed;
  }
  AdoptFitResults(ws, run);
  if (showEnding) showEnding(result.Summary);
  platform.Repaint();
  return AskRepeatFit(platform) ? TRunVerdict::Repeat : TRunVerdict::Completed;
}

void CMStartFit(Workspace& ws, Platform& platform, const TFitHooks& hooks, TFitReporter* dialog) {
  TFitSession session;
  if (!BeginFit(ws, &platform, session)) return;
  TPlatformNotices notices(platform);
  TFitReporter& reporter = dialog ? *dialog : notices;
  platform.SetCursor(TCursor::Wait);
  TRunVerdict verdict = TRunVerdict::Repeat;
  while (verdict == TRunVerdict::Repeat) {
    const auto run = std::make_unique<Workspace>(ws);  // large: kept off the stack
    const TFitRunResult result = RunFit(*run, reporter, nullptr);
    if (result.Status != TFitStatus::Completed) platform.SetCursor(TCursor::Arrow);
    verdict = ConcludeRun(ws, *run, platform, result);
    if (verdict == TRunVerdict::Repeat) reporter.Caption(kCaptionFitting, false);
  }
  platform.SetCursor(TCursor::Arrow);
  EndFit(ws, platform, session, verdict == TRunVerdict::Completed, hooks);
}

TFitStatus FitHeadless(Workspace& ws, TFitReporter& progress, std::atomic<bool>* stop, TFitSummary* summary) {
  TFitSession session;
  if (!BeginFit(ws, nullptr, session)) return TFitStatus::NoPeaks;
  const TFitRunResult result = RunFit(ws, progress, stop);
  RestoreRefineFlags(ws, session);
  if (summary) *summary = result.Summary;
  return result.Status;
}

// A χ² of 0 means that no step has finished yet. An old χ² of 200 and a new one of 150 give
// "success!" and a difference of "50.000"; an unchanged χ² reads "failed!".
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

// Applies the same flag rules as a real fit, but to a copy, so the caller's peaks are untouched.
// The last pass is asked because the exponents are held in the first.
int FreeParameterCount(const Workspace& ws) {
  const auto trial = std::make_unique<Workspace>(ws);  // large: kept off the stack
  TFitSession session;
  if (!BeginFit(*trial, nullptr, session)) return 0;
  const std::vector<int16_t> flags = BuildFitProblem(*trial).RefineFlags(kPasses);
  // Parameters are numbered from 1, so entry 0 is left out of the count.
  return static_cast<int>(std::count(flags.begin() + 1, flags.end(), 1));
}

}  // namespace oreval
