// Scaling, slit conversions, Rachinger Kα2 stripping and peak subtraction on the loaded intensities.
#include "treatment/intensity_transforms.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numtext.h"
#include "fit/param_layout.h"
#include "fit/profile_model.h"
#include "treatment/correction_undo.h"

namespace oreval {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kThreeHundredPi = 942.4777960769379;  // 300π: the fixed-slit reference length factor

// Last index of a loop "i = 1 to last", bounded by the arrays.
void RefuseZeroAngle(Platform& platform) {
  platform.Message(kZeroAngleRefusedText, kRefusalCaption, TMsgIcon::Stop, true);
}

// sin θ of entry i, θ = 2θ/2 in radians.
double SinTheta(const Workspace& ws, int i) { return std::sin(ws.Scan.Angles[i] * kPi / 360.0f); }

// The fixed-slit factor F = 300π / (360 sin θ) for every point; false when some point has sin θ = 0.
bool SlitFactors(const Workspace& ws, std::vector<double>& factors) {
  const TPointRange points = ScanPoints(ws.Scan);
  factors.assign(std::max(points.End, 1), 0.0);
  for (int i = points.First; i < points.End; ++i) {
    const double s = SinTheta(ws, i);
    if (s == 0.0) return false;
    factors[i] = kThreeHundredPi / (360.0f * s);
  }
  return true;
}

// Multiplies entry i by scale(F_i); refuses the whole scan when one factor is undefined.
template <typename Scale>
void ConvertSlit(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust, Scale scale) {
  if (!RequireData(ws, platform)) return;
  std::vector<double> factors;
  if (!SlitFactors(ws, factors)) {
    RefuseZeroAngle(platform);
    return;
  }
  BeginCorrection(ws, false, true);
  for (std::size_t i = static_cast<std::size_t>(ScanPoints(ws.Scan).First); i < factors.size(); ++i) {
    ws.Scan.Intensities[i] = static_cast<float>(ws.Scan.Intensities[i] * scale(factors[i]));
  }
  if (adjust) adjust();
  EndCorrection(ws, platform);
}

}  // namespace

void CMDivideIntensities(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  const auto text = platform.InputDialog(kScaleCaption, kScalePrompt, "", kTransformInputLength);
  if (!text) return;
  const double f = AtoF(*text);
  if (f == 0.0 || !std::isfinite(f)) {
    platform.Message(kFactorRefusedText, kRefusalCaption, TMsgIcon::Stop, true);
    return;
  }
  const bool hasData = !ws.State.NoData;
  if (hasData) BeginCorrection(ws, false, true);
  const TPointRange points = ScanPoints(ws.Scan);
  for (int i = points.First; i < points.End; ++i)
    ws.Scan.Intensities[i] = static_cast<float>(ws.Scan.Intensities[i] / f);
  if (adjust) adjust();
  platform.Repaint();
  if (hasData) EndCorrection(ws, platform);
}

void CMToFixedSlit(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  ConvertSlit(ws, platform, adjust, [](double factor) { return factor; });
}

void CMToVariableSlit(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  ConvertSlit(ws, platform, adjust, [](double factor) { return 10.0f / factor; });
}

void CMRachinger(Workspace& ws, Platform& platform, const TDisplayAdjust& adjust) {
  if (!RequireData(ws, platform)) return;
  BeginCorrection(ws, false, true);
  const double r = (static_cast<double>(ws.Scan.Lambda2) - ws.Scan.Lambda1) / ws.Scan.Lambda1;
  const TPointRange points = ScanPoints(ws.Scan);
  auto& y = ws.Scan.Intensities;
  // Increasing order: the entry subtracted from has been stripped already, which makes the removal recursive.
  for (int i = points.First; i < points.End; ++i) {
    const double theta = ws.Scan.Angles[i] / 2.0f * kPi / 180.0f;
    const double shift = 2.0 * r * std::tan(theta);
    double d = shift * 180.0f / kPi / ws.Scan.Step;
    if (d > i) d = i;
    const double from = i - d;
    // The upper bound only matters for a shift toward higher angles, which no real scan has; it keeps the
    // read inside the loaded data.
    if (from > points.First && from <= points.Last()) {
      const int t = static_cast<int>(from);
      y[i] = static_cast<float>(y[i] - 0.5f * y[t]);
    }
  }
  if (adjust) adjust();
  EndCorrection(ws, platform);
}

void CMSubtractPeak(Workspace& ws, Platform& platform) {
  ws.State.ExcludeBackground = true;
  const int peakCount = ws.Fit.PeakCount;
  const auto text =
      platform.InputDialog(kSubtractCaption, CFormat(kSubtractPrompt, peakCount), "", kTransformInputLength);
  if (!text) {
    ws.State.ExcludeBackground = false;
    return;
  }
  const long n = AtoL(*text);
  if (n < 1 || n > peakCount || peakCount > kMaxPeaks) {
    ws.State.ExcludeBackground = false;
    platform.Message(CFormat(kPeakNumberRefusedText, static_cast<int>(n), peakCount), kRefusalCaption, TMsgIcon::Stop,
                     true);
    return;
  }
  const bool hasData = !ws.State.NoData;
  if (hasData) BeginCorrection(ws, true, false);

  // The fitted vector with every other peak's height and the background set to 0 is the model of peak n
  // alone, its shape still taken as the model takes it (shared shapes from the first peak).
  const int ma = ParamCount(peakCount);
  std::vector<float> a(ws.Fit.Params.begin(), ws.Fit.Params.begin() + ma + 1);
  for (int j = 0; j < peakCount; ++j)
    if (j != n - 1) a[static_cast<std::size_t>(PeakParamIndex(j, TPeakParam::Height))] = 0.0f;
  if (ws.State.ExcludeBackground)
    for (int b = 0; b < kBackgroundParams; ++b) a[static_cast<std::size_t>(BackgroundParamIndex(peakCount, b))] = 0.0f;
  std::vector<float> dyda(ma + 1, 0.0f);
  const TProfileOptions options = ProfileOptionsOf(ws);
  const TPointRange points = ScanPoints(ws.Scan);
  for (int i = points.First; i < points.End; ++i) {
    float y = 0.0f;
    if (options.Doublet) {
      DoubletProfileModel(options, ws.Scan.Angles[i], a.data(), y, dyda.data(), ma);
    } else {
      ProfileModel(options, ws.Scan.Angles[i], a.data(), y, dyda.data(), ma);
    }
    ws.Scan.Intensities[i] -= y;
  }

  // Remove peak n: the later entries move up one place (the eleventh entry too), the rest is cleared.
  auto& peaks = ws.Fit.Peaks;
  if (n < peakCount) {
    for (int k = static_cast<int>(n); k <= peakCount && k < kPeakEntries; ++k) peaks[k - 1] = peaks[k];
    for (int k = peakCount + 1; k <= kMaxPeaks; ++k) peaks[k - 1] = TPeak{};
  }
  ws.Fit.PeakCount = std::max(peakCount - 1, 0);

  platform.Repaint();
  ws.State.ExcludeBackground = false;
  if (hasData) EndCorrection(ws, platform);
}

}  // namespace oreval
