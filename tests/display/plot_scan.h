// Synthetic scans for the display tests.
#pragma once

#include <cmath>
#include <functional>

#include "core/workspace.h"
#include "display/scales.h"

namespace oreval::testing {

// Fills Count points from first in steps of step with intensity(angle), shows the whole scan and marks it loaded.
inline void MakeScan(Workspace& ws, int count, float first, float step,
                     const std::function<double(double)>& intensity) {
  TScan& s = ws.Scan;
  for (int i = 0; i < count; ++i) {
    s.Angles[i] = first + static_cast<float>(i) * step;
    s.Intensities[i] = static_cast<float>(intensity(s.Angles[i]));
  }
  s.Count = count;
  s.FirstAngle = s.Angles[0];
  s.LastAngle = s.Angles[count - 1];
  s.Step = step;
  ws.State.NoData = false;
  ws.State.DispXMin = s.FirstAngle;
  ws.State.DispXMax = s.LastAngle;
  ComputeAxisScales(ws);
}

inline double Gaussian(double a, double centre, double height, double sigma) {
  const double z = (a - centre) / sigma;
  return height * std::exp(-0.5 * z * z);
}

// Page x of an angle with the current display range (the inverse of what a click maps through).
inline double PageXOf(const Workspace& ws, double angle) { return 3 * AngleToPlotX(ws, angle); }

}  // namespace oreval::testing
