// The Python module's plain C++ side: reads, fits, analyses and corrections over workspace snapshots, with
// every message of the logic turned into an exception or a note. No Python in here, so the module's bindings
// only convert values and release the interpreter while these run.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/multiple_line.h"
#include "analysis/single_line.h"
#include "core/null_platform.h"
#include "core/workspace.h"
#include "fit/fit_json.h"
#include "fit/fit_request.h"
#include "scanio/scan_data.h"

namespace oreval::python {

// A file that cannot be read as a scan or fit file, or cannot be written.
struct TFormatFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A fit that cannot start or that ended in a fault.
struct TFitFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// An analysis or a correction that refused its inputs.
struct TAnalysisFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Shows nothing; keeps every message, answers questions No and dialogs from queues.
class TCapturePlatform : public NullPlatform {
 public:
  std::vector<std::string> Messages;
  std::vector<std::string> Refusals;  // the messages shown with the stop icon
  std::deque<std::string> Inputs;
  TMsgResult MessageBox(const std::string& text, const std::string&, TMsgIcon icon, TMsgButtons buttons,
                        bool) override {
    Messages.push_back(text);
    if (icon == TMsgIcon::Stop) Refusals.push_back(text);
    return buttons == TMsgButtons::Ok ? TMsgResult::Ok : TMsgResult::No;
  }
  std::optional<std::string> InputDialog(const std::string&, const std::string&, const std::string&, int) override {
    if (Inputs.empty()) return std::nullopt;
    std::string text = Inputs.front();
    Inputs.pop_front();
    return text;
  }
};

// A loaded scan: the workspace just after its load (settings, header values, display range) and the scan data
// the load committed, so a fit can load it again exactly as the batch tool's load does.
struct TScanSnapshot {
  std::shared_ptr<const Workspace> Ws;
  TScanData Data;
};

// Reads the settings file (none: the built-in defaults), then loads path with format code format (none: by
// content, then extension, then the settings' code) as the load command does.
TScanSnapshot ReadScanFile(const std::string& path, std::optional<int> format, int block,
                           const std::optional<std::string>& settingsFile);

// The read-back problem of writing scan as writer name ("" when it reads back as the scan); throws when the
// writer is unknown or the file cannot be written.
std::string WriteScanFile(const TScanSnapshot& scan, const std::string& path, const std::string& writer);

// A workspace restored from a fit file into a fresh one, as the batch tool's --from does.
std::shared_ptr<const Workspace> LoadFitFileSnapshot(const std::string& path);
// Writes the fit file of ws at path (atomically).
void SaveFitFileSnapshot(const Workspace& ws, const std::string& path);

// What a fit is asked to do, as the batch tool's fit options: unset fields keep the fit file's or the
// settings' value.
// A fit request of the library's (range, peaks, model options, run settings) with the starting model and the
// number of repetitions.
struct TFitCall : TFitRequest {
  std::shared_ptr<const Workspace> Start;  // the starting model (a fit file or an earlier fit), or null
  int Repeat = 0;
};

struct TFitRun {
  std::shared_ptr<const Workspace> Ws;  // after the fit: peaks, background, covariance
  TFitRunReport Report;
};

// Loads the scan over the starting model and prepares the peaks and options (throws TFitFailure with the batch
// tool's message when the fit cannot start); the workspace a fit or an analysis of the fitted peaks runs on.
std::unique_ptr<Workspace> PrepareFitWorkspace(const TScanSnapshot& scan, const TFitCall& request);
// Prepares and runs 1 + Repeat fits.
TFitRun RunFitRequest(const TScanSnapshot& scan, const TFitCall& request);

// Model values (peaks and background of Params) at the given angles.
std::vector<double> ModelCurve(const Workspace& ws, const std::vector<double>& angles);

struct TLineRequest {
  std::string Standard;  // path of the standard file
  std::vector<int> Cluster{1};
  std::optional<int> Points, Order, DerivOrder, DerivPoints;
  std::optional<double> Interval;
  std::optional<std::string> OutputDir;  // files written only when given
};
// The single-line analysis of the fitted peaks of model on scan, as `oreval-batch line` runs it.
TSingleLineResult RunLineRequest(const TScanSnapshot& scan, const std::shared_ptr<const Workspace>& model,
                                 const TLineRequest& request);

// Warren–Averbach over coefficient files; files written only when outputDir is given.
TMultipleLineResult RunWaRequest(TMultipleLineInputs inputs, const std::optional<std::string>& outputDir);

// The fitted peaks of each model merged into the standard file at path; the notes say what was replaced or left
// out. Returns (entries, added, replaced).
struct TStandardUpdate {
  int Entries = 0, Added = 0, Replaced = 0;
  std::vector<std::string> Notes;
};
TStandardUpdate MergeIntoStandardFile(const std::vector<std::pair<std::string, std::shared_ptr<const Workspace>>>& fits,
                                      const std::string& path);

// The corrections; each returns a new snapshot and throws TAnalysisFailure with the program's refusal text.
enum class TCorrection { LorentzPolarization, Rachinger, Scale, ToFixedSlit, ToVariableSlit };
struct TCorrectionRequest {
  TCorrection Kind = TCorrection::Scale;
  double Divisor = 1;                          // Scale
  double Soller1 = 0, Soller2 = 0, Sigma = 0;  // LorentzPolarization, degrees and σ*
};
TScanSnapshot CorrectScan(const TScanSnapshot& scan, const TCorrectionRequest& request);

}  // namespace oreval::python
