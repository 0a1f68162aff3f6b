// Mouse interaction with the scan plot.
#include "display/mouse.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/numtext.h"
#include "display/page.h"
#include "display/scales.h"

namespace oreval {
namespace {

constexpr const char* kPickPrompt = "Select peak no. %d or press right bn.";

// The scan entries a click may read: the readers fill at least 0 .. Count − 1.
struct TScanWindow {
  int First = 0, Last = 0;
  int Clamp(double index) const {
    if (std::isnan(index)) return First;
    return static_cast<int>(std::clamp(std::trunc(index), static_cast<double>(First), static_cast<double>(Last)));
  }
};

TScanWindow ScanWindow(const Workspace& ws) {
  const int last = std::clamp<int>(ws.Scan.Count - 1, 0, kScanCapacity - 1);
  return {0, last};
}

void SetStatus(Workspace& ws, Platform& platform, const std::string& prompt) {
  ws.State.StatusText = PaddedStatus(prompt);
  platform.UpdateStatus();
}

void PickPrompt(Workspace& ws, Platform& platform) {
  SetStatus(ws, platform, CFormat(kPickPrompt, ws.Fit.PeakCount + 1));
}

// The end of a range or peak selection: back to the normal pointer with the toolbar shown.
void EndSelection(Platform& platform) {
  platform.ShowWindow(TChildWindow::Toolbar, TWindowShow::Show);
  platform.SetCursor(TCursor::Cursor1);
}

}  // namespace

void RestoreMainView(Workspace& ws, Platform& platform) {
  ws.State.FitShown = 0;
  platform.ShowWindow(TChildWindow::FitGraphics, TWindowShow::Parked);
  platform.ShowWindow(TChildWindow::Results, TWindowShow::Hide);
  platform.ShowWindow(TChildWindow::SingleLinePlot, TWindowShow::Hide);
  platform.ShowWindow(TChildWindow::MultipleLinePlot, TWindowShow::Hide);
}

TLeftAction LeftButtonDown(Workspace& ws, Platform& platform, TPoint at) {
  TWorkspaceState& st = ws.State;
  if (st.PickingPeaks) {
    if (ws.Fit.PeakCount >= kMaxPeaks) {
      platform.MessageBox(kTooManyPeaksText, "ERROR", TMsgIcon::None, TMsgButtons::Ok, false);
      return TLeftAction::PeakRefused;
    }
    platform.Beep();
    TPeak& peak = ws.Fit.Peaks[std::max<int>(ws.Fit.PeakCount, 0)];
    ws.Fit.PeakCount = static_cast<int16_t>(std::max<int>(ws.Fit.PeakCount, 0) + 1);
    peak.RefinePosition = peak.RefineIntensity = peak.RefineWhmLeft = peak.RefineWhmRight = 1;
    peak.RefineExpoLeft = peak.RefineExpoRight = 1;
    EstimatePeakStart(ws, at.X);
    PickPrompt(ws, platform);
    platform.Repaint();  // the new peak's marker
    return TLeftAction::PeakAdded;
  }
  if (st.PickingRange && st.RangeFirstPending) {
    ws.Fit.FitLow = static_cast<float>(PlotToAngle(ws, at.X / kPlotToPage));
    st.RangeFirstPending = 0;
    st.RangeSecondPending = 1;
    platform.SetCursor(TCursor::Cursor4);
    platform.Repaint();  // the range's first line
    return TLeftAction::RangeStarted;
  }
  if (st.PickingRange) {
    ws.Fit.FitHigh = static_cast<float>(PlotToAngle(ws, at.X / kPlotToPage));
    st.RangeSecondPending = 0;
    st.PickingRange = 0;
    EndSelection(platform);
    SetStatus(ws, platform, kPromptSelectPeaks);
    ws.Fit.NoRange = 0;
    if (ws.Scan.FirstAngle >= ws.Fit.FitLow || ws.Scan.LastAngle < ws.Fit.FitHigh) {
      platform.Message(kRangeTooLargeText, "Error!", TMsgIcon::Stop, true);
      ws.Fit.NoRange = 1;
    }
    platform.Repaint();
    return TLeftAction::RangeEnded;
  }
  return TLeftAction::BeginZoom;
}

bool FinishZoom(Workspace& ws, Platform& platform, TPoint p0, TPoint p1, double minWidth) {
  if (p1.X < p0.X) std::swap(p0.X, p1.X);
  if (p1.Y < p0.Y) std::swap(p0.Y, p1.Y);
  if (p1.X - p0.X <= minWidth) return false;

  const double xMin = PlotToAngle(ws, p0.X / kPlotToPage);
  const double xMax = PlotToAngle(ws, p1.X / kPlotToPage);
  const double yMax = PlotToCount(ws, p0.Y / kPlotToPage);
  const double yMin = PlotToCount(ws, p1.Y / kPlotToPage);
  TWorkspaceState& st = ws.State;
  st.DispXMin = static_cast<float>(xMin);
  st.DispXMax = static_cast<float>(xMax);
  st.DispYMin = static_cast<float>(yMin);
  st.DispYMax = static_cast<float>(yMax);
  ComputeAxisScales(ws);
  SetStatus(ws, platform, kPromptUnzoom);
  platform.Repaint();
  return true;
}

void RightButtonDown(Workspace& ws, Platform& platform) {
  TWorkspaceState& st = ws.State;
  if (!st.PickingPeaks && !st.PickingRange && !st.RangeFirstPending && !st.RangeSecondPending) {
    CMAdjustDisplay(ws, platform);
    return;
  }
  st.PickingPeaks = st.PickingRange = st.RangeFirstPending = st.RangeSecondPending = 0;
  EndSelection(platform);
  SetStatus(ws, platform, kPromptStartFit);
}

void EstimatePeakStart(Workspace& ws, double pageX) {
  const TScan& scan = ws.Scan;
  const TWorkspaceState& st = ws.State;
  const TScanWindow win = ScanWindow(ws);
  auto I = [&](int k) -> double { return scan.Intensities[win.Clamp(k)]; };
  auto A = [&](int k) -> double { return scan.Angles[win.Clamp(k)]; };
  TPeak& peak = ws.Fit.Peaks[std::clamp<int>(ws.Fit.PeakCount - 1, 0, kMaxPeaks - 1)];

  const double step = scan.Step;
  const int lo = win.Clamp((ws.Fit.FitLow - scan.FirstAngle) / step);
  const int hi = win.Clamp((ws.Fit.FitHigh - scan.FirstAngle) / step);

  const double plotX = pageX / kPlotToPage;
  peak.Position = static_cast<float>(PlotToAngle(ws, plotX));

  // Straight background through the range ends, recomputed with every new peak.
  const double rise = (I(hi) + I(hi - 1) + I(hi - 2)) - (I(lo) + I(lo + 1) + I(lo + 2));
  const double run = A(hi) - A(lo);
  const double s = run != 0 ? rise / run / 3 : 0;
  ws.Fit.Background = {0, 0, static_cast<float>(s), static_cast<float>(I(lo) - A(lo) * s)};
  auto B = [&](double a) { return I(lo) + (a - A(lo)) * s; };

  const double j = std::trunc((plotX - 40) / st.XScale / step) + std::trunc((st.DispXMin - scan.FirstAngle) / step);
  int m = win.Clamp(j);
  const int jj = m;
  for (int k = std::max(jj - 10, win.First); k <= std::min(jj + 10, win.Last); ++k)
    if (I(k) >= I(m)) m = k;

  double height = I(m) - B(peak.Position);
  if (height < 10) height = 10;
  peak.Intensity = static_cast<float>(height);
  const double half = peak.Intensity / 2.0;

  // At most one degree away from the maximum; the widths count from the clicked position.
  const float reach = 1.0f / scan.Step;
  int k = m;
  while (k > m - reach) {
    if (I(k) - B(A(k)) <= half || k <= win.First) break;
    --k;
  }
  peak.WhmLeft = static_cast<float>(std::max(std::min((peak.Position - A(k)) / 2, 0.8), 0.04));
  k = m;
  while (k < m + reach) {
    if (I(k) - B(A(k)) <= half || k >= win.Last) break;
    ++k;
  }
  peak.WhmRight = static_cast<float>(std::max(std::min((A(k) - peak.Position) / 2, 0.8), 0.08));

  float expo = 2.0f;
  if (ws.Fit.ProfileType == 3) expo = 10.0f;
  if (ws.Fit.ProfileType == 2) expo = 1.0f;
  peak.ExpoLeft = peak.ExpoRight = expo;
}

void CMRangeByMouse(Workspace& ws, Platform& platform) {
  if (!RequireData(ws, platform)) return;
  platform.SetCursor(TCursor::Cursor3);
  ws.State.PickingRange = 1;
  ws.State.RangeFirstPending = 1;
  platform.ShowWindow(TChildWindow::Toolbar, TWindowShow::Hide);
}

void CMSelectPeaks(Workspace& ws, Platform& platform) {
  if (!RequireData(ws, platform)) return;
  if (ws.Fit.NoRange) {
    platform.Message(kNoRangeText, "Error!", TMsgIcon::Stop, true);
    return;
  }
  platform.SetCursor(TCursor::Cursor2);
  PickPrompt(ws, platform);
  platform.ShowWindow(TChildWindow::Toolbar, TWindowShow::Hide);
  ws.State.PickingPeaks = 1;
}

TRangeFields RangeDialogFields(const Workspace& ws) {
  return {CFormat("%3.3f", ws.Fit.FitLow), CFormat("%3.3f", ws.Fit.FitHigh)};
}

void CMRangeByInput(Workspace& ws, Platform& platform, const TRangeDialogRunner& run) {
  if (!RequireData(ws, platform)) return;
  if (const std::optional<TRangeFields> fields = run(RangeDialogFields(ws))) {
    ws.Fit.FitLow = static_cast<float>(AtoF(std::string_view(fields->From).substr(0, 9)));
    ws.Fit.FitHigh = static_cast<float>(AtoF(std::string_view(fields->To).substr(0, 9)));
  }
  // Checked against what is shown, so after a zoom the range must lie within the zoomed part.
  if (ws.Fit.FitLow <= ws.State.DispXMin || ws.Fit.FitHigh > ws.State.DispXMax) {
    platform.Message(kRangeTooLargeText, "Error!", TMsgIcon::Stop, true);
    ws.Fit.NoRange = 1;
    return;
  }
  ws.Fit.NoRange = 0;
  SetStatus(ws, platform, kPromptSelectPeaks);
  platform.Beep();
}

TStatusReadout MouseReadout(const Workspace& ws, double pageX) {
  const double a = PlotToAngle(ws, pageX / kPlotToPage);
  const double sine = std::sin(a * std::numbers::pi / 360);
  const double d = sine != 0 ? ws.Scan.LambdaMean / (2 * sine) : HUGE_VAL;
  return {CFormat(" Angle: %#06.2f    d:  %.3f \u00c5  ", a, d),
          CFormat("  Recommend.:  %s  ", ws.State.StatusText.c_str())};
}

}  // namespace oreval
