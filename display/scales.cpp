// Axis scales and the "adjust display" command of the scan plot.
#include "display/scales.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "display/page.h"

namespace oreval {
namespace {

// A scaled-down scan is scanned again; more than a few passes would mean the cap cannot be met.
constexpr int kMaxCapPasses = 4;

// Widens an empty range, orders a reversed one and replaces a non-finite one, so that
// span / (hi − lo) is finite and positive.
void KeepRangeUsable(float& lo, float& hi, float span, float fallbackLo, float fallbackHi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    lo = fallbackLo;
    hi = fallbackHi;
  }
  if (hi < lo) std::swap(lo, hi);
  if (hi - lo > 0 && std::isfinite(span / (hi - lo))) return;
  const float half = std::max(0.5f, std::max(std::fabs(lo), std::fabs(hi)) * 1e-3f);
  lo -= half;
  hi += half;
}

void AdjustDisplay(Workspace& ws, Platform& platform, int pass) {
  if (!RequireData(ws, platform)) return;
  TWorkspaceState& st = ws.State;
  std::vector<float>& in = ws.Scan.Intensities;
  const int count = std::min<int>(ws.Scan.Count, kScanCapacity - 1);

  float lo = 1e8f, hi = -1e8f;
  for (int i = 3; i <= count - 4; ++i) {
    lo = std::min(lo, in[i]);
    hi = std::max(hi, in[i]);
  }
  // Fewer than seven points leave the range above empty: take what there is, or keep the old range.
  if (!(lo <= hi)) {
    lo = 1e8f;
    hi = -1e8f;
    for (int i = 0; i < count; ++i) {
      if (!std::isfinite(in[i])) continue;
      lo = std::min(lo, in[i]);
      hi = std::max(hi, in[i]);
    }
    if (!(lo <= hi)) {
      lo = st.DispYMin;
      hi = st.DispYMax;
    }
  }
  st.DispYMin = lo;
  st.DispYMax = hi;

  const float cap = ws.Settings.MaxCountRate;
  if (cap > 0 && st.DispYMax > cap && pass < kMaxCapPasses) {
    const float factor = cap / st.DispYMax;
    st.DispYMax = cap;
    for (int i = 0; i <= count; ++i) in[i] *= factor;
    AdjustDisplay(ws, platform, pass + 1);
  }

  st.DispXMin = ws.Scan.FirstAngle;
  st.DispXMax = ws.Scan.LastAngle;
  ComputeAxisScales(ws);
  platform.Repaint();
}

}  // namespace

void ComputeAxisScales(Workspace& ws) {
  TWorkspaceState& st = ws.State;
  KeepRangeUsable(st.DispXMin, st.DispXMax, 580.0f, 2, 15);
  KeepRangeUsable(st.DispYMin, st.DispYMax, 358.0f, 0, 1000);

  st.XScale = 580.0f / (st.DispXMax - st.DispXMin);
  st.XTickStep = RoundTickStep(st.DispXMax - st.DispXMin);
  st.YScale = 358.0f / (st.DispYMax - st.DispYMin);
  st.YTickStep = RoundTickStep(st.DispYMax - st.DispYMin);
}

void CMAdjustDisplay(Workspace& ws, Platform& platform) { AdjustDisplay(ws, platform, 0); }

double AngleToPlotX(const Workspace& ws, double angle) {
  return kDataLeft + (angle - ws.State.DispXMin) * ws.State.XScale;
}

double CountToPlotY(const Workspace& ws, double count) {
  return kDataBottom - (count - ws.State.DispYMin) * ws.State.YScale;
}

double PlotToAngle(const Workspace& ws, double plotX) {
  return (plotX - kDataLeft) / ws.State.XScale + ws.State.DispXMin;
}

double PlotToCount(const Workspace& ws, double plotY) {
  return (kDataBottom - plotY) / ws.State.YScale + ws.State.DispYMin;
}

}  // namespace oreval
