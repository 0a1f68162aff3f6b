// Peak results and the text reports built from the peak table.
#include "fit/peak_results.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/arith_fault.h"
#include "core/file_io.h"
#include "core/numtext.h"
#include "fit/fit_problem.h"
#include "fit/param_layout.h"

namespace oreval {

namespace {

// Turns the fitted parameter vector back into the peak table's widths, breadths and areas, and
// prints that table as text. ParamsToPeaks has to run after Params changes and before a report,
// because the report functions take their peak values from Peaks, not from Params. ResultLines
// feeds both the appended result file and the temporary file, while ResultsTableText feeds the
// clipboard. The loops over peaks take their bound from PeaksInUse, which clamps the stored count
// so that it cannot index past the table.
int PeaksInUse(const Workspace& ws) { return std::clamp<int>(ws.Fit.PeakCount, 0, kMaxPeaks); }

// Γ through the exponential of its logarithm, as the breadth formula is written. lgamma_r, not lgamma: lgamma
// sets the global signgam, a race when fits run on several threads (a series in parallel).
double Gamma(double x) {
  int sign = 0;
  return std::exp(lgamma_r(x, &sign));
}

}  // namespace

// The two factors m cancel, leaving √(π/k). With k = 1 and m = 1 the result is √π·√π/1/2 = 1.571,
// the area under one half of 1/(1 + d²).
double HalfBreadth(double k, double m) {
  // Written as a negated comparison so that a NaN exponent is rejected too.
  if (!(m > 0.5)) throw ArithmeticFault();  // Γ(m − ½) undefined
  return std::sqrt(1.0 / (k * m)) * std::sqrt(m * std::numbers::pi) * Gamma(m - 0.5) / Gamma(m) / 2.0;
}

void ParamsToPeaks(Workspace& ws) {
  // Converted into a copy first: a fault leaves the peak table as it was.
  TFitModel& fit = ws.Fit;
  auto peaks = fit.Peaks;
  for (int j = 0; j < PeaksInUse(ws); ++j) {
    const float* p = PeakEntries(fit.Params.data(), j);
    TPeak& peak = peaks[static_cast<std::size_t>(j)];
    const double kL = p[3], mL = p[4], kR = p[5], mR = p[6];
    peak.BetaLeft = static_cast<float>(HalfBreadth(kL, mL));
    peak.BetaRight = static_cast<float>(HalfBreadth(kR, mR));
    // Each half was integrated at height 1, so the sum times the height p[1] gives the area.
    peak.IntBreadth = peak.BetaLeft + peak.BetaRight;
    peak.Area = static_cast<float>(static_cast<double>(p[1]) * peak.IntBreadth);
    // Solves (1 + k·w²)^(−m) = ½ for w, the inverse of the conversion in PeaksToParams. With mL =
    // 1 and kL = 4 the half width is √(1/4) = 0.5.
    peak.WhmLeft = static_cast<float>(std::sqrt((std::pow(2.0, std::fabs(1.0 / mL)) - 1.0) / kL));
    peak.WhmRight = static_cast<float>(std::sqrt((std::pow(2.0, std::fabs(1.0 / mR)) - 1.0) / kR));
    peak.Fwhm = peak.WhmLeft + peak.WhmRight;
    peak.Intensity = p[1];
    peak.Position = p[2];
    peak.ExpoLeft = p[4];
    peak.ExpoRight = p[6];
  }
  // A zero or negative width parameter does not throw by itself in the divisions and roots above,
  // so the check must stay between the loop and the assignment.
  CheckFloatingPoint();
  fit.Peaks = peaks;
}

std::string ResultLines(const Workspace& ws) {
  std::string text;
  for (int j = 0; j < PeaksInUse(ws); ++j) {
    const TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    text += ws.Scan.Stem;
    for (const float v : {p.Position, p.Fwhm, p.IntBreadth, p.Intensity, p.Area, p.WhmLeft, p.WhmRight, p.BetaLeft,
                          p.BetaRight, p.ExpoLeft, p.ExpoRight, ws.Fit.Results.Reliability})
      text += CFormat("\t%g", static_cast<double>(v));
    text += '\n';
  }
  return text;
}

std::string ResultsTableText(const Workspace& ws) {
  std::string text = ws.Scan.Stem + "\r\n";
  text +=
      "Position\tInt.max\tArea\tFWHM\tIntegral breadth\tExponent,left\tExponent,right\t,FWHMleft\t,FWHMright\t,Beta, "
      "left\tBeta, right";
  // The standard uncertainties follow in extra columns, empty where the fit held the value.
  text +=
      "\t\u00b1Position\t\u00b1Int.max\t\u00b1Area\t\u00b1FWHM\t\u00b1Integral breadth\t\u00b1Exponent,left\t"
      "\u00b1Exponent,right\t\u00b1FWHMleft\t\u00b1FWHMright\r\n";
  for (int j = 0; j < PeaksInUse(ws); ++j) {
    const TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    text += CFormat("%7.3f\t%7.0f\t%7.0f\t%6.3f\t%6.3f\t", double(p.Position), double(p.Intensity), double(p.Area),
                    double(p.Fwhm), double(p.IntBreadth));
    text += CFormat("%6.3f\t%6.3f\t%6.3f\t%6.3f\t%6.3f\t%6.3f", double(p.ExpoLeft), double(p.ExpoRight),
                    double(p.WhmLeft), double(p.WhmRight), double(p.BetaLeft), double(p.BetaRight));
    // The uncertainties must keep the order of the ± headings; the two Beta columns have none.
    const TPeakUncertainty u = PeakUncertaintyOf(ws, j);
    for (const double sigma :
         {u.Position, u.Intensity, u.Area, u.Fwhm, u.IntBreadth, u.ExpoLeft, u.ExpoRight, u.WhmLeft, u.WhmRight})
      text += "\t" + UncertaintyText(sigma);
    text += "\r\n";
  }
  return text;
}

bool CopyTextToClipboard(Platform& platform, const std::string& text) { return platform.CopyText(text); }

void CopyResultsTable(const Workspace& ws, Platform& platform) { CopyTextToClipboard(platform, ResultsTableText(ws)); }

bool CMSaveFitResult(const Workspace& ws, Platform& /*platform*/) {
  // The parts are joined without a separator, so Dir must bring its own trailing one.
  const std::string path = ws.Scan.Drive + ws.Scan.Dir + kResultFileName;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return false;
  const std::string lines = ResultLines(ws);
  const bool written = std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
  // fclose stands first so that the file is closed even after a short write, and its result counts
  // because buffered data may fail only then.
  return std::fclose(file) == 0 && written;
}

bool WriteFitTempFile(const Workspace& ws, const std::string& directory) {
  return WriteFileAtomically(directory + kFitTempFileName, ResultLines(ws));
}

void CMShowResults(Platform& platform) { platform.ShowWindow(TChildWindow::Results, TWindowShow::Show); }

void CMShowFitGraphics(Workspace& ws, Platform& platform) {
  ws.State.FitShown = true;
  platform.ShowWindow(TChildWindow::FitGraphics, TWindowShow::Show);
}

}  // namespace oreval
