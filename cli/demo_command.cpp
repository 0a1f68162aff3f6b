// oreval-batch demo: the headless demonstration that `make run` gives without a display — the sample
// loaded, its strongest peaks picked as a user would click them, fitted, tabulated and drawn.
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "cli/fit_setup.h"
#include "cli/options.h"
#include "fit/peak_results.h"

namespace oreval::batch {
namespace {

// Up to three local maxima at least one degree apart and above a fifth of the strongest.
std::vector<double> StrongestPeaks(const Workspace& ws, double low, double high) {
  // Visits the points from the highest count down and takes one when it lies more than 1° from
  // each angle already taken. After a peak at 30.0° the point at 30.6° is passed over as part of
  // the same peak. With no points in range the result is empty.
  std::vector<double> peaks;
  std::vector<std::pair<float, int>> points;
  for (int i = 0; i < ws.Scan.Count; ++i)
    if (ws.Scan.Angles[i] > low && ws.Scan.Angles[i] < high) points.emplace_back(ws.Scan.Intensities[i], i);
  // Descending by count, so front() is the strongest point; of equal counts the later index comes
  // first.
  std::sort(points.begin(), points.end(), std::greater<>());
  for (const auto& [count, i] : points) {
    // Stopping is enough because the remaining points are no stronger: with a strongest count of
    // 5000 the search ends at the first one below 1000.
    if (peaks.size() == 3 || count < points.front().first / 5) break;
    const double angle = ws.Scan.Angles[i];
    if (std::all_of(peaks.begin(), peaks.end(), [&](double p) { return std::fabs(p - angle) > 1.0; }))
      peaks.push_back(angle);
  }
  // Taken by strength, returned by increasing angle.
  std::sort(peaks.begin(), peaks.end());
  return peaks;
}

}  // namespace

int RunDemo(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--out", 1}}, {"--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help") || options.Positional().size() != 1) {
    (options.Has("--help") ? io.Out : io.Err)
        << "usage: oreval-batch demo SCAN [--out PREFIX]\n"
           "Loads a two-column scan, picks its strongest peaks, fits them and prints the results table;\n"
           "the fit page goes to PREFIX-fit.svg and PREFIX-fit.png (default PREFIX: demo). Nothing else is written.\n";
    return options.Has("--help") ? kExitOk : kExitUsage;
  }
  TFitSetup setup;
  setup.Load.Scan = options.Positional()[0];
  setup.Load.Format = 3;
  setup.Doublet = true;  // the demo scans carry Kα2 lines
  auto probe = std::make_unique<Workspace>();
  HeadlessPlatform platform(io.Err);
  if (!LoadScanForBatch(*probe, platform, setup.Load, io.Err)) return kExitFailure;
  const double span = probe->Scan.LastAngle - probe->Scan.FirstAngle;
  setup.Range = std::make_pair(probe->Scan.FirstAngle + 0.05 * span, probe->Scan.LastAngle - 0.05 * span);
  setup.PeakAngles = StrongestPeaks(*probe, setup.Range->first, setup.Range->second);

  io.Out << "Oreval headless demonstration on " << setup.Load.Scan << " (" << probe->Scan.Count << " points)\n"
         << "Fitting range " << ExactText(static_cast<float>(setup.Range->first)) << " to "
         << ExactText(static_cast<float>(setup.Range->second)) << ", starting peaks at";
  for (double p : setup.PeakAngles) io.Out << ' ' << ExactText(static_cast<float>(p));
  io.Out << "\n\n";

  auto ws = std::make_unique<Workspace>();
  if (!PrepareFit(*ws, platform, setup, io.Err)) return kExitFailure;
  const TFitOutcome outcome = RunBatchFit(*ws, 0);
  if (!outcome.Completed) {
    io.Err << setup.Load.Scan << ": " << outcome.Failure << '\n';
    return kExitFailure;
  }
  io.Out << ResultsTableText(*ws) << "\nReliability " << ExactText(ws->Fit.Results.Reliability) << " %, "
         << outcome.Iterations.front() << " iterations, " << outcome.FitPoints << " points\n"
         << FitEndingText(outcome.Summary) << '\n';
  const std::string prefix = options.Value("--out").value_or("demo");
  for (const char* ext : {".svg", ".png"}) {
    const std::string page = prefix + "-fit" + ext;
    if (!WriteFitPage(*ws, page, io.Err)) return kExitFailure;
    io.Out << "Fit page written to " << page << '\n';
  }
  return kExitOk;
}

}  // namespace oreval::batch
