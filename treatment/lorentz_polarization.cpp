// Lorentz-polarization factor for preferred orientation of spread σ* between Soller slits S1 and S2.
#include "treatment/lorentz_polarization.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/numtext.h"
#include "core/settings.h"
#include "treatment/correction_undo.h"
#include "treatment/intensity_transforms.h"

namespace oreval {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kDegToRad = 0.017453292f;

int FieldIndex(int id) {
  if (id < kLorentzRadiusId || id > kLorentzSigmaId) throw std::out_of_range("no such field in the LORENZ dialog");
  return id - kLorentzRadiusId;
}

std::string Cut(const std::string& text) { return text.substr(0, kLorentzFieldLength); }

}  // namespace

void TLorentzDialogState::Open(const Workspace& ws) {
  for (const TLorentzField& field : kLorentzFields) {
    Texts_[FieldIndex(field.Id)] = Cut(ReadSettingText(ws, field.Key, field.DefaultText));
  }
}

void TLorentzDialogState::Okay(Workspace& ws) const {
  for (const TLorentzField& field : kLorentzFields) WriteSettingText(ws, field.Key, Cut(Text(field.Id)));
  ws.State.SollerSlit1 = static_cast<float>(AtoF(Cut(Text(kLorentzSoller1Id))));
  ws.State.SollerSlit2 = static_cast<float>(AtoF(Cut(Text(kLorentzSoller2Id))));
  ws.State.OrientationSigma = static_cast<float>(AtoF(Cut(Text(kLorentzSigmaId))));
}

const std::string& TLorentzDialogState::Text(int id) const { return Texts_[FieldIndex(id)]; }

void TLorentzDialogState::SetText(int id, const std::string& text) { Texts_[FieldIndex(id)] = text; }

void ApplyLorentzPolarization(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  const float s1 = ws.State.SollerSlit1;
  const float s2 = ws.State.SollerSlit2;
  const float sigma = ws.State.OrientationSigma;
  const double half1 = s1 / 2.0, half2 = s2 / 2.0;
  const float delta2 = static_cast<float>(half1 * half1 + half2 * half2);
  const float delta = std::sqrt(delta2);
  const float r = static_cast<float>(std::sqrt(kTwoPi));

  const TPointRange points = ScanPoints(ws.Scan);
  if (!points.Empty()) {
    // With nothing to correct the parameters do not matter; otherwise a 0 would divide every entry by a
    // result that is not a number.
    if (sigma == 0.0f || delta2 == 0.0f || !std::isfinite(sigma) || !std::isfinite(delta2)) {
      platform.Message(kLorentzRefusedText, kRefusalCaption, TMsgIcon::Stop, true);
      return;
    }
    std::vector<float> sines(points.End, 0.0f);
    for (int i = points.First; i < points.End; ++i) {
      const float theta = ws.Scan.Angles[i] / 2.0f * kDegToRad;
      sines[i] = std::sin(theta);
      if (sines[i] == 0.0f) {
        platform.Message(kZeroAngleRefusedText, kRefusalCaption, TMsgIcon::Stop, true);
        return;
      }
    }
    BeginCorrection(ws, false, true);
    for (int i = points.First; i < points.End; ++i) {
      const float s = sines[i];
      const double c = std::cos(ws.Scan.Angles[i] * kDegToRad);
      const float lorentz = static_cast<float>((1.0 + c * c) / s);
      const float u = static_cast<float>(delta / (std::sqrt(2.0) * 2.0 * s * sigma));
      const float q = static_cast<float>(2.0 * s / delta2 * (1.0 - std::exp(-static_cast<double>(u) * u)));
      // The analyses' ErrorFunction lives a layer above this library; the standard erf agrees with it to seven
      // digits, beyond the precision of this single-precision factor.
      const float t = static_cast<float>(r * std::erf(static_cast<double>(u)) / (2.0 * sigma * delta) - q);
      ws.Scan.Intensities[i] = static_cast<float>(ws.Scan.Intensities[i] / (static_cast<double>(lorentz) * t));
    }
  }
  if (adjust) adjust();
  if (!points.Empty() && !ws.State.NoData) EndCorrection(ws, platform);
}

void CMLorentzPolarization(Workspace& ws, Platform& platform, const TLorentzDialogRunner& runDialog,
                           const TDisplayAdjust& adjust) {
  TLorentzDialogState dialog;
  dialog.Open(ws);
  // Closing without "Okay" is a cancel: the intensities are not touched.
  if (!runDialog || !runDialog(dialog)) return;
  dialog.Okay(ws);
  ApplyLorentzPolarization(ws, platform, adjust);
}

}  // namespace oreval
