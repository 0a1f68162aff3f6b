// Mouse interaction with the scan plot.
#include "display/mouse.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/numtext.h"
#include "display/page.h"
#include "display/scales.h"
#include "fit/peak_start.h"

namespace oreval {
namespace {

// Turns clicks, drags and commands on the scan plot into a fitting range, picked peaks or a new
// display range. The picking flags in the workspace state decide what a click means: the range and
// peak commands set them, LeftButtonDown acts on them, and RightButtonDown clears them. With no
// flag set, the left button begins a zoom that FinishZoom completes, and the right one adjusts the
// display. NoRange links the steps, since peaks can be selected only after a range has been
// accepted.
constexpr const char* kPickPrompt = "Select peak no. %d or press right bn.";

void SetStatus(Workspace& ws, Platform& platform, const std::string& prompt) {
  ws.State.StatusText = PaddedStatus(prompt);
  platform.UpdateStatus();
}

// Names the next peak, so it must run after AddPickedPeak has raised the count.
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
  ws.State.FitShown = false;
  platform.ShowWindow(TChildWindow::FitGraphics, TWindowShow::Parked);
  platform.ShowWindow(TChildWindow::Results, TWindowShow::Hide);
  platform.ShowWindow(TChildWindow::SingleLinePlot, TWindowShow::Hide);
  platform.ShowWindow(TChildWindow::MultipleLinePlot, TWindowShow::Hide);
}

TLeftAction LeftButtonDown(Workspace& ws, Platform& platform, TPoint at) {
  TWorkspaceState& st = ws.State;
  if (st.PickingPeaks) {
    // Tested before anything is added, which keeps PeakCount within the table. Picking stays on
    // after the refusal, until the right button ends it.
    if (ws.Fit.PeakCount >= kMaxPeaks) {
      platform.MessageBox(kTooManyPeaksText, "ERROR", TMsgIcon::None, TMsgButtons::Ok, false);
      return TLeftAction::PeakRefused;
    }
    platform.Beep();
    AddPickedPeak(ws, PlotToAngle(ws, at.X / kPlotToPage));
    PickPrompt(ws, platform);
    platform.Repaint();  // the new peak's marker
    return TLeftAction::PeakAdded;
  }
  if (st.PickingRange && st.RangeFirstPending) {
    ws.Fit.FitLow = static_cast<float>(PlotToAngle(ws, at.X / kPlotToPage));
    // Handing over from the first flag to the second makes the next click fall through to the
    // branch that sets FitHigh.
    st.RangeFirstPending = false;
    st.RangeSecondPending = true;
    platform.SetCursor(TCursor::Cursor4);
    platform.Repaint();  // the range's first line
    return TLeftAction::RangeStarted;
  }
  if (st.PickingRange) {
    ws.Fit.FitHigh = static_cast<float>(PlotToAngle(ws, at.X / kPlotToPage));
    // A second click left of the first still means the range between them.
    if (ws.Fit.FitHigh < ws.Fit.FitLow) std::swap(ws.Fit.FitLow, ws.Fit.FitHigh);
    st.RangeSecondPending = false;
    st.PickingRange = false;
    EndSelection(platform);
    SetStatus(ws, platform, kPromptSelectPeaks);
    // Accepted first, then withdrawn if the scan does not cover the range. The lower limit must
    // lie above the first angle, while the upper may equal the last: for a scan from 2 to 15, a
    // range from 2 is refused and one up to 15 passes. Refused limits stay stored, but NoRange
    // keeps CMSelectPeaks from using them.
    ws.Fit.NoRange = false;
    if (ws.Scan.FirstAngle >= ws.Fit.FitLow || ws.Scan.LastAngle < ws.Fit.FitHigh) {
      platform.Message(kRangeTooLargeText, "Error!", TMsgIcon::Stop, true);
      ws.Fit.NoRange = true;
    }
    platform.Repaint();
    return TLeftAction::RangeEnded;
  }
  return TLeftAction::BeginZoom;
}

bool FinishZoom(Workspace& ws, Platform& platform, TPoint p0, TPoint p1, double minWidth) {
  // Sorting the corners lets the drag run in any direction and makes the width below non-negative.
  if (p1.X < p0.X) std::swap(p0.X, p1.X);
  if (p1.Y < p0.Y) std::swap(p0.Y, p1.Y);
  if (p1.X - p0.X <= minWidth) return false;

  // All four limits are converted before any is stored, because the conversions take the same
  // workspace whose display range is replaced below. The upper corner, with the smaller Y, gives
  // the larger count.
  const double xMin = PlotToAngle(ws, p0.X / kPlotToPage);
  const double xMax = PlotToAngle(ws, p1.X / kPlotToPage);
  const double yMax = PlotToCount(ws, p0.Y / kPlotToPage);
  const double yMin = PlotToCount(ws, p1.Y / kPlotToPage);
  TWorkspaceState& st = ws.State;
  st.DispXMin = static_cast<float>(xMin);
  st.DispXMax = static_cast<float>(xMax);
  st.DispYMin = static_cast<float>(yMin);
  st.DispYMax = static_cast<float>(yMax);
  // The scales derive from the display range, so they must be renewed before the repaint.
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
  st.PickingPeaks = st.PickingRange = st.RangeFirstPending = st.RangeSecondPending = false;
  EndSelection(platform);
  SetStatus(ws, platform, kPromptStartFit);
}

void CMRangeByMouse(Workspace& ws, Platform& platform) {
  if (!RequireData(ws, platform)) return;
  platform.SetCursor(TCursor::Cursor3);
  ws.State.PickingRange = true;
  ws.State.RangeFirstPending = true;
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
  ws.State.PickingPeaks = true;
}

TRangeFields RangeDialogFields(const Workspace& ws) {
  return {CFormat("%3.3f", ws.Fit.FitLow), CFormat("%3.3f", ws.Fit.FitHigh)};
}

void CMRangeByInput(Workspace& ws, Platform& platform, const TRangeDialogRunner& run) {
  if (!RequireData(ws, platform)) return;
  // A cancelled dialog leaves the limits as they were, yet they are still checked below, so
  // NoRange can change either way.
  if (const std::optional<TRangeFields> fields = run(RangeDialogFields(ws))) {
    ws.Fit.FitLow = static_cast<float>(AtoF(std::string_view(fields->From).substr(0, 9)));
    ws.Fit.FitHigh = static_cast<float>(AtoF(std::string_view(fields->To).substr(0, 9)));
    if (ws.Fit.FitHigh < ws.Fit.FitLow) std::swap(ws.Fit.FitLow, ws.Fit.FitHigh);
  }
  // Checked against what is shown, so after a zoom the range must lie within the zoomed part.
  if (ws.Fit.FitLow <= ws.State.DispXMin || ws.Fit.FitHigh > ws.State.DispXMax) {
    platform.Message(kRangeTooLargeText, "Error!", TMsgIcon::Stop, true);
    ws.Fit.NoRange = true;
    return;
  }
  ws.Fit.NoRange = false;
  SetStatus(ws, platform, kPromptSelectPeaks);
  platform.Beep();
}

TStatusReadout MouseReadout(const Workspace& ws, double pageX) {
  const double a = PlotToAngle(ws, pageX / kPlotToPage);
  // The angle is 2θ in degrees, so π/360 both halves it and converts it to radians. Bragg's law
  // then gives d = λ / (2 sin θ): at 30° and λ = 1.541838, d is 2.979.
  const double sine = std::sin(a * std::numbers::pi / 360);
  // At angle zero the sine vanishes, and d is shown as infinite instead of being divided by zero.
  const double d = sine != 0 ? ws.Scan.LambdaMean / (2 * sine) : HUGE_VAL;
  return {CFormat(" Angle: %#06.2f    d:  %.3f \u00c5  ", a, d),
          CFormat("  Recommend.:  %s  ", ws.State.StatusText.c_str())};
}

}  // namespace oreval
