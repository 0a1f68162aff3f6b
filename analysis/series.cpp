// The series engine: a frame loaded as "retain actual parameters" does, fitted, and turned into table rows.
#include "analysis/series.h"

#include <cmath>
#include <sstream>

#include "core/null_platform.h"
#include "core/numtext.h"
#include "display/scales.h"
#include "display/series_plot.h"
#include "fit/peak_results.h"
#include "scanio/load_driver.h"

namespace oreval {
namespace {

constexpr const char* kStatusText[] = {"ok", "unconverged", "failed", ""};

// Message boxes of the load become lines "caption: text" among the frame's errors; questions are answered No.
class TLinePlatform : public NullPlatform {
 public:
  explicit TLinePlatform(std::string& lines) : Lines_(lines) {}
  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon, TMsgButtons buttons,
                        bool) override {
    std::string oneLine = text;
    for (char& c : oneLine)
      if (c == '\n') c = ' ';
    Lines_ += caption + ": " + oneLine + "\n";
    return buttons == TMsgButtons::Ok         ? TMsgResult::Ok
           : buttons == TMsgButtons::OkCancel ? TMsgResult::Cancel
                                              : TMsgResult::No;
  }

 private:
  std::string& Lines_;
};

// The peaks ResultLines writes rows for.
int PeaksInUse(const Workspace& ws) { return std::clamp<int>(ws.Fit.PeakCount, 0, kMaxPeaks); }

// A fitted peak that left the range, turned upside down or has no finite values is no result to build on.
bool Plausible(const Workspace& ws) {
  for (int j = 0; j < PeaksInUse(ws); ++j) {
    const TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    for (const float v : {p.Position, p.Fwhm, p.Intensity, p.Area, p.WhmLeft, p.WhmRight})
      if (!std::isfinite(v)) return false;
    if (p.Position < ws.Fit.FitLow || p.Position > ws.Fit.FitHigh) return false;
    if (p.Intensity <= 0 || p.WhmLeft <= 0 || p.WhmRight <= 0) return false;
  }
  return true;
}

}  // namespace

const char* FrameStatusText(TFrameStatus status) { return kStatusText[static_cast<int>(status)]; }

TSeriesRun::TSeriesRun(const TFitRequest& request, TFrameSource& source, const Workspace& start,
                       std::vector<int> plotted, const std::atomic<bool>& stop)
    : First_(request), Continue_(request), Source_(source), Start_(start), Plotted_(std::move(plotted)), Stop_(stop) {
  // Later frames of a chain keep the model the first one set up: no new peaks, no profile commands.
  Continue_.Peaks.clear();
  Continue_.Profile.reset();
}

TFrameResult TSeriesRun::Fit(Workspace& ws, const TFrame& frame, bool first) {
  TFrameResult result;
  std::string errors;
  TLinePlatform platform(errors);
  int format = 0;
  std::ostringstream readErrors;
  const auto data =
      Source_.Read(frame, {ws.Scan.FirstAngle, ws.Scan.LastAngle, ws.Scan.Step, frame.Block}, format, readErrors);
  errors += readErrors.str();
  if (data) {
    const std::string& path = Source_.Path(frame);
    ws.Scan.FileFormat = format;
    ws.State.FitShown = false;
    CommitScanLoad(ws, platform, path, *data);
    if (ws.Scan.Count > 0) {
      ws.State.DispXMin = ws.Scan.FirstAngle;
      ws.State.DispXMax = ws.Scan.LastAngle;
      ComputeAxisScales(ws);
      CMAdjustDisplay(ws, platform);
    }
    ws.Scan.Stem += TFrameSource::Suffix(frame);
    const std::string name = path + (frame.Blocks > 1 ? " frame " + std::to_string(frame.Block + 1) : "");
    if (const std::string why = ApplyFitRequest(ws, platform, first ? First_ : Continue_); !why.empty())
      errors += name + ": " + why + "\n";
    else
      Finish(ws, RunFitRepeatedly(ws, 0), path + TFrameSource::Suffix(frame), result, errors);
  }
  result.Errors = errors;
  return result;
}

void TSeriesRun::Finish(Workspace& ws, const TFitRunReport& report, const std::string& name, TFrameResult& result,
                        std::string& errors) {
  const TFitSummary& s = report.Summary;
  const bool completed = report.Failure.empty();
  if (!completed || !Plausible(ws)) {
    result.Status = TFrameStatus::Failed;
    errors += name + ": " +
              (completed ? "a fitted peak left the range, has no positive height or width, or no finite values"
                         : report.Failure) +
              "\n";
  } else {
    result.Status = s.StopReason == TStopReason::Converged ? TFrameStatus::Ok : TFrameStatus::Unconverged;
    if (result.Status == TFrameStatus::Unconverged) errors += name + ": " + FitEndingText(s) + "\n";
  }
  const std::string tail = std::string("\t") + StopReasonText(completed ? s.StopReason : TStopReason::Fault) +
                           CFormat("\t%g\t%d\t", s.Chisq, s.Iterations) + FrameStatusText(result.Status) + "\n";
  if (result.Status == TFrameStatus::Failed) {
    for (int j = 0; j < PeaksInUse(ws); ++j) {
      result.Rows += ws.Scan.Stem;
      for (int c = 0; c < 12; ++c) result.Rows += "\tnan";
      result.Rows += tail;
    }
  } else {
    std::istringstream lines(ResultLines(ws));
    for (std::string line; std::getline(lines, line);) result.Rows += line + tail;
  }
  for (const int parameter : Plotted_)
    for (int j = 0; j < PeaksInUse(ws); ++j)
      result.Plot.push_back(result.Status == TFrameStatus::Failed ? std::pair<double, double>{NAN, NAN}
                                                                  : PlotValue(ws, parameter, j, s.Chisq));
}

}  // namespace oreval
