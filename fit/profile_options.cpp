// Profile-option commands: their effect on the peak table (the menu marks follow the workspace by their rules).
#include "fit/profile_options.h"

#include "core/commands.h"

namespace oreval {

namespace {

void SetType(Workspace& ws, int type) { ws.Fit.ProfileType = type; }

void FixExponents(Workspace& ws, float exponent) {
  for (int j = 0; j < kMaxPeaks; ++j) {
    TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    p.ExpoLeft = p.ExpoRight = exponent;
    p.RefineExpoLeft = p.RefineExpoRight = false;
  }
}

// With a shared shape only the first peak's shape is refined: its half widths (the right one only for
// asymmetric peaks) and, for Pearson VII, its exponents.
void SetSameShapeFlags(TFitModel& fit, int entry) {
  TPeak& p = fit.Peaks[static_cast<std::size_t>(entry)];
  p.RefineWhmLeft = p.RefineWhmRight = p.RefineExpoLeft = p.RefineExpoRight = false;
  // Later entries leave here with all four shape flags off; position and intensity flags are not
  // touched.
  if (entry != 0) return;
  const bool asymmetric = !fit.Symmetric;
  p.RefineWhmLeft = true;
  if (asymmetric) p.RefineWhmRight = true;
  if (fit.ProfileType == 1) {
    p.RefineExpoLeft = true;
    if (asymmetric) p.RefineExpoRight = true;
  }
}

}  // namespace

void SetNewPeakFlags(TFitModel& fit, int entry) {
  TPeak& p = fit.Peaks[static_cast<std::size_t>(entry)];
  p.RefinePosition = p.RefineIntensity = p.RefineWhmLeft = p.RefineWhmRight = true;
  p.RefineExpoLeft = p.RefineExpoRight = true;
  // As if the options in force had been chosen after the pick: profile type, symmetry, shared shape.
  if (fit.ProfileType == 2 || fit.ProfileType == 3) p.RefineExpoLeft = p.RefineExpoRight = false;
  if (fit.Symmetric) p.RefineWhmRight = p.RefineExpoRight = false;
  // Must come last: it rewrites the four shape flags from scratch, heeding symmetry and profile
  // type itself. Entry 3 ends with only position and intensity refined.
  if (fit.SameShape) SetSameShapeFlags(fit, entry);
}

void CMPearson7(Workspace& ws, Platform& /*platform*/) {
  SetType(ws, 1);
  const bool right = !ws.Fit.Symmetric && !ws.Fit.SameShape;
  for (int j = 0; j < kMaxPeaks; ++j) {
    TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    p.RefineExpoLeft = true;
    if (right) p.RefineExpoRight = true;
  }
}

void CMCauchy(Workspace& ws, Platform& /*platform*/) {
  SetType(ws, 2);
  FixExponents(ws, 1.0f);
}

void CMGauss(Workspace& ws, Platform& /*platform*/) {
  SetType(ws, 3);
  FixExponents(ws, 10.0f);
}

void CMAsymmetric(Workspace& ws, Platform& /*platform*/) {
  ws.Fit.Symmetric = !ws.Fit.Symmetric;
  const bool refine = !ws.Fit.Symmetric;
  for (int j = 0; j < kMaxPeaks; ++j) {
    TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    p.RefineWhmRight = p.RefineExpoRight = refine;
  }
}

void CMSameShape(Workspace& ws, Platform& platform, const std::function<void()>& editPeaks) {
  TFitModel& fit = ws.Fit;
  if (!fit.SameShape) {
    fit.SameShape = true;
    for (int j = 0; j < kMaxPeaks; ++j) SetSameShapeFlags(fit, j);
    return;
  }
  fit.SameShape = false;
  platform.SetMenuEnabled(cmd::kAsymmetric, true);
  platform.Message(kSymmetryOffText, kSymmetryOffCaption, TMsgIcon::Information);
  if (editPeaks) editPeaks();
}

void CMSeparateAlpha2(Workspace& ws, Platform& /*platform*/) { ws.Fit.SeparateAlpha2 = !ws.Fit.SeparateAlpha2; }

}  // namespace oreval
