// Lorentz-polarization factor for preferred orientation of spread σ* between Soller slits S1 and S2.
#include "treatment/lorentz_polarization.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numtext.h"
#include "core/settings.h"
#include "treatment/correction_undo.h"
#include "treatment/intensity_transforms.h"

namespace oreval {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kDegToRad = 0.017453292f;

std::string Cut(const std::string& text) { return text.substr(0, kLorentzFieldLength); }

// Each field's settings key and the text shown when the key is missing, in the order "Okay" writes them.
struct TLorentzKey {
  std::string TLorentzFields::*Field;
  const char* Key;
  const char* DefaultText;
};
constexpr TLorentzKey kLorentzKeys[] = {
    {&TLorentzFields::GoniometerRadius, "GoniometerRadius", "15"},
    {&TLorentzFields::Soller1, "Soller1", "6.6"},
    {&TLorentzFields::Soller2, "Soller2", "2"},
    {&TLorentzFields::Sigma, "Sigma", ".01"},
};

}  // namespace

TLorentzFields LorentzDialogFields(const Workspace& ws) {
  TLorentzFields fields;
  for (const TLorentzKey& key : kLorentzKeys) fields.*key.Field = Cut(ReadSettingText(ws, key.Key, key.DefaultText));
  return fields;
}

void AcceptLorentzDialog(Workspace& ws, const TLorentzFields& fields) {
  for (const TLorentzKey& key : kLorentzKeys) WriteSettingText(ws, key.Key, Cut(fields.*key.Field));
  ws.State.SollerSlit1 = static_cast<float>(AtoF(Cut(fields.Soller1)));
  ws.State.SollerSlit2 = static_cast<float>(AtoF(Cut(fields.Soller2)));
  ws.State.OrientationSigma = static_cast<float>(AtoF(Cut(fields.Sigma)));
}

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
  TLorentzFields fields = LorentzDialogFields(ws);
  // Closing without "Okay" is a cancel: the intensities are not touched.
  if (!runDialog || !runDialog(fields)) return;
  AcceptLorentzDialog(ws, fields);
  ApplyLorentzPolarization(ws, platform, adjust);
}

}  // namespace oreval
