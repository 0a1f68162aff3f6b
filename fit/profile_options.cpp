// Profile-option commands: their effect on the peak table and the menu marks.
#include "fit/profile_options.h"

#include "core/commands.h"

namespace oreval {

namespace {

// Turns each menu command into changes of the workspace's fit options and of the peaks' refine
// flags, then mirrors the new option in the menu's check marks. The commands that alter flags walk
// the whole peak table, while SetNewPeakFlags derives the flags of one later entry from the
// options then in force. Flags are overwritten, not remembered, so switching an option back does
// not bring back a user's earlier selection.
void SetType(Workspace& ws, Platform& platform, int type) {
  ws.Fit.ProfileType = type;
  platform.SetMenuCheck(cmd::kPearson7, type == 1);
  platform.SetMenuCheck(cmd::kCauchy, type == 2);
  platform.SetMenuCheck(cmd::kGauss, type == 3);
}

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

void CMPearson7(Workspace& ws, Platform& platform) {
  SetType(ws, platform, 1);
  const bool right = !ws.Fit.Symmetric && !ws.Fit.SameShape;
  for (int j = 0; j < kMaxPeaks; ++j) {
    TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    p.RefineExpoLeft = true;
    if (right) p.RefineExpoRight = true;
  }
}

void CMCauchy(Workspace& ws, Platform& platform) {
  SetType(ws, platform, 2);
  // A Pearson VII curve with exponent 1 is exactly the Cauchy (Lorentz) profile.
  FixExponents(ws, 1.0f);
}

void CMGauss(Workspace& ws, Platform& platform) {
  SetType(ws, platform, 3);
  // Pearson VII approaches a Gaussian as its exponent grows; 10 stands in for that limit.
  FixExponents(ws, 10.0f);
}

void CMAsymmetric(Workspace& ws, Platform& platform) {
  ws.Fit.Symmetric = !ws.Fit.Symmetric;
  const bool refine = !ws.Fit.Symmetric;
  for (int j = 0; j < kMaxPeaks; ++j) {
    TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    p.RefineWhmRight = p.RefineExpoRight = refine;
  }
  // The mark shows asymmetry, the inverse of the stored Symmetric flag.
  platform.SetMenuCheck(cmd::kAsymmetric, !ws.Fit.Symmetric);
}

// Turning the option off leaves the refine flags as they stand, which is why the user is sent to
// the peak editor.
void CMSameShape(Workspace& ws, Platform& platform, const std::function<void()>& editPeaks) {
  TFitModel& fit = ws.Fit;
  if (!fit.SameShape) {
    fit.SameShape = true;
    for (int j = 0; j < kMaxPeaks; ++j) SetSameShapeFlags(fit, j);
    platform.SetMenuCheck(cmd::kSameShape, true);
    return;
  }
  fit.SameShape = false;
  platform.SetMenuCheck(cmd::kSameShape, false);
  platform.SetMenuEnabled(cmd::kAsymmetric, true);
  platform.Message(kSymmetryOffText, kSymmetryOffCaption, TMsgIcon::Information);
  // Calling an empty std::function would throw, so a caller may pass none.
  if (editPeaks) editPeaks();
}

void CMSeparateAlpha2(Workspace& ws, Platform& platform) {
  ws.Fit.SeparateAlpha2 = !ws.Fit.SeparateAlpha2;
  platform.SetMenuCheck(cmd::kSeparateAlpha2, ws.Fit.SeparateAlpha2);
}

void ShowProfileMarks(const Workspace& ws, Platform& platform) {
  platform.SetMenuCheck(cmd::kPearson7, ws.Fit.ProfileType == 1);
  platform.SetMenuCheck(cmd::kCauchy, ws.Fit.ProfileType == 2);
  platform.SetMenuCheck(cmd::kGauss, ws.Fit.ProfileType == 3);
  platform.SetMenuCheck(cmd::kAsymmetric, !ws.Fit.Symmetric);
  platform.SetMenuCheck(cmd::kSameShape, ws.Fit.SameShape);
  platform.SetMenuCheck(cmd::kSeparateAlpha2, ws.Fit.SeparateAlpha2);
}

}  // namespace oreval
