// The "Start fit" command (202) and the fit run: five passes of Levenberg–Marquardt steps, the repeat
// question, and the results written back and reported.
//
// Running the fit from a user interface. The run itself is plain C++ that reports only through a
// TFitReporter and reads a stop flag once per iteration, so a desktop program can keep its window alive by
// running it on a worker thread. The sequence, the same for CMStartFit (synchronous) and the desktop's runner:
//   1. UI thread: TFitSession session; if (!BeginFit(ws, platform, session)) return;   // checks, flags, menus
//   2. Worker thread, over a copy: Workspace run = ws; TFitRunResult r = RunFit(run, reporter, &stopFlag);
//      The reporter is called on the worker thread: forward its calls to the UI thread as queued updates
//      (Notice must block until its message box is closed). The stop button stores true in stopFlag, which
//      the run only reads (clear it before the next run); TFitOptions::Progress can ask for the stop too.
//      The UI must leave the peak set, the range and the scan alone meanwhile (menus are disabled by
//      BeginFit; mouse input to the scan plot is to be ignored).
//   3. UI thread, when the worker ends: ConcludeRun(ws, run, platform, r, showEnding) reports a failure, or
//      takes the results from the copy and asks "Fit complete!"; on TRunVerdict::Repeat set the dialog
//      caption to kCaptionFitting and go to 2 again.
//   4. UI thread: EndFit(ws, platform, session, verdict == Completed, hooks) — fit files, "oreval.tmp", status
//      text, refine flags and menus restored.
// FitHeadless is the same run without any platform.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <string>

#include "core/outcome.h"
#include "core/platform.h"
#include "core/workspace.h"
#include "fit/fit_problem.h"
#include "fit/marquardt.h"

namespace oreval {

inline constexpr const char* kNoPeaksText = "No peaks selected!\nUse <F9> and try again!";
inline constexpr const char* kFitFaultText =
    "One of the parameters is probably zero, negative or out of range.\nCheck the starting model! Use \u00b4edit "
    "peaks\u00b4 to correct!";
inline constexpr const char* kFitFaultCaption = "Recommendation";
inline constexpr const char* kFitCompleteText = "Fit complete!\nShall we try it again with the\nrefined parameters?";
inline constexpr const char* kFitCompleteCaption = "Complete!";
inline constexpr const char* kFitMemoryCaption = "Memory Allocation Error";
inline constexpr int kPasses = 5;
// A run that goes on until converged stops at this many times MaxTotalIterations at the latest.
inline constexpr int kContinuedIterationFactor = 20;

// The standard deviation a fit point of y counts gets under the weighting.
float PointSigma(float y, TWeighting weighting);

// How a fit ended for its caller: completed (the summary says why it stopped), refused before it ran, or
// abandoned on a fault or a shortage of memory.
enum class TFitStatus { Completed, NoPeaks, ArithmeticFault, OutOfMemory };

// The outcome of a run: Ok when completed; otherwise Error is the fault's cause, or the allocation helper's
// text when memory was short, with the caption of its message.
struct TFitRunResult : TOutcome {
  TFitStatus Status = TFitStatus::Completed;
  TFitSummary Summary;  // StopReason Fault unless completed
};

// What BeginFit saved and EndFit restores.
struct TFitSession {
  std::array<std::array<bool, 6>, kMaxPeaks> RefineFlags{};  // of the peaks in use
  int PeakCount = 0;
};

struct TFitHooks {
  std::string TempFileDirectory;  // where "oreval.tmp" goes; "" = the working directory
};

// Steps before the run: the peak check (message through platform when given), the shape-flag changes that
// stay, the saved refine flags with out-of-range peaks held, and (with a platform) the menus disabled.
bool BeginFit(Workspace& ws, Platform* platform, TFitSession& session);

// One run (PeaksToParams, then RunFitPasses); faults and memory shortage end it with their status. The
// floating-point flags are cleared first, so it can run on any thread. stop may be null; the run reads it
// once per iteration and never writes it. Without options the workspace's settings apply.
TFitRunResult RunFit(Workspace& ws, const TFitOptions& options, TFitReporter& dialog, std::atomic<bool>* stop);
TFitRunResult RunFit(Workspace& ws, TFitReporter& dialog, std::atomic<bool>* stop);

// The five passes on the current Params over the problem built from the peak table; leaves the scaled
// covariance in the workspace. Throws ArithmeticFault or nr::AllocationFailure.
TFitSummary RunFitPasses(Workspace& ws, const TFitOptions& options, TFitReporter& dialog, std::atomic<bool>* stop);

// The number of fit points; they are the scan points first + j·DataSpacing for j = 1..count, every
// spacing-th point after the first angle above FitLow, never past the last loaded point.
int FitPointCount(const Workspace& ws, int& first);

// Copies what a run produced from the worker's copy into the program's workspace.
void AdoptFitResults(Workspace& ws, const Workspace& run);

// The step after a run on the copy run: a failure's messages (Failed, nothing taken), or the results taken
// into ws, showEnding told how the run ended, the page repainted and "Fit complete!" asked (Repeat on Yes,
// Completed on No).
enum class TRunVerdict { Failed, Completed, Repeat };
TRunVerdict ConcludeRun(Workspace& ws, const Workspace& run, Platform& platform, const TFitRunResult& result,
                        const std::function<void(const TFitSummary&)>& showEnding = {});

// "Fit complete!" question; true for Yes.
bool AskRepeatFit(Platform& platform);

// The fault's two message boxes, or the memory message.
void ReportFitFailure(Platform& platform, const TFitRunResult& result);

// Steps after the runs: on completion FitShown, fit files, fit graphics shown, "oreval.tmp", status text;
// always the refine flags and the menus restored.
void EndFit(Workspace& ws, Platform& platform, const TFitSession& session, bool completed, const TFitHooks& hooks);

// Command 202, synchronous. dialog receives the run's captions, states and notices; without one, notices
// go to message boxes and the rest is dropped.
void CMStartFit(Workspace& ws, Platform& platform, const TFitHooks& hooks = {}, TFitReporter* dialog = nullptr);

// The fit without any user interface, for the batch tool and tests: checks, one run, refine flags restored.
// Writes no files and asks nothing; progress goes to the reporter, and stop (when given) ends the run
// after the iteration in progress. The run's summary goes to summary when given.
TFitStatus FitHeadless(Workspace& ws, TFitReporter& progress, std::atomic<bool>* stop = nullptr,
                       TFitSummary* summary = nullptr);

// The number of scan points a fit of the current range and spacing uses.
int FitPointCount(const Workspace& ws);
// The number of parameters a fit of the present peak table refines from pass 2 on (after the start-fit
// command's changes to the refine flags).
int FreeParameterCount(const Workspace& ws);

// A reporter over plain callbacks (any may be empty).
class TCallbackReporter : public TFitReporter {
 public:
  std::function<void(const std::string&, bool)> OnCaption;
  std::function<void(const std::string&, const std::string&)> OnNotice;
  std::function<void(const TFitProgress&)> OnState;
  void Caption(const std::string& caption, bool flashing) override {
    if (OnCaption) OnCaption(caption, flashing);
  }
  void Notice(const std::string& text, const std::string& caption) override {
    if (OnNotice) OnNotice(text, caption);
  }
  void State(const TFitProgress& progress) override {
    if (OnState) OnState(progress);
  }
};

// The fitting-state dialog's six texts in the order it shows them (iteration, state word, reliability, χ²,
// old χ², difference), formatted as it shows them.
std::array<std::string, 6> FitStateTexts(const TFitProgress& progress);

}  // namespace oreval
