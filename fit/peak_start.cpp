// Peak starting values from the scan around a picked angle.
#include "fit/peak_start.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "fit/profile_options.h"

namespace oreval {

namespace {

// The scan entries an estimate may read: the readers fill at least 0 .. Count − 1.
struct TScanWindow {
  int First = 0, Last = 0;
  int Clamp(double index) const {
    if (std::isnan(index)) return First;
    return static_cast<int>(std::clamp(std::trunc(index), static_cast<double>(First), static_cast<double>(Last)));
  }
};

// How far from the maximum the half-height search looks, and the largest exponent a start takes (a nearly
// Gaussian half; the fit frees it from pass 2 on).
constexpr double kStartSearchDegrees = 3.0;
constexpr double kStartMaximumExponent = 20.0;

}  // namespace

void EstimatePeakStart(Workspace& ws, double angle) {
  const TScan& scan = ws.Scan;
  const TScanWindow win{0, std::clamp<int>(scan.Count - 1, 0, kScanCapacity - 1)};
  auto I = [&](int k) -> double { return scan.Intensities[static_cast<std::size_t>(win.Clamp(k))]; };
  auto A = [&](int k) -> double { return scan.Angles[static_cast<std::size_t>(win.Clamp(k))]; };
  TPeak& peak = ws.Fit.Peaks[static_cast<std::size_t>(std::clamp<int>(ws.Fit.PeakCount - 1, 0, kMaxPeaks - 1))];

  const double step = scan.Step;
  const int lo = win.Clamp((ws.Fit.FitLow - scan.FirstAngle) / step);
  const int hi = win.Clamp((ws.Fit.FitHigh - scan.FirstAngle) / step);

  peak.Position = static_cast<float>(angle);

  // Straight background through the range ends, recomputed with every new peak.
  const double rise = (I(hi) + I(hi - 1) + I(hi - 2)) - (I(lo) + I(lo + 1) + I(lo + 2));
  const double run = A(hi) - A(lo);
  const double s = run != 0 ? rise / run / 3 : 0;
  ws.Fit.Background = {0, 0, static_cast<float>(s), static_cast<float>(I(lo) - A(lo) * s)};
  auto B = [&](double a) { return I(lo) + (a - A(lo)) * s; };

  // The entry under the angle, counted from the display's left edge in whole steps as the plot counts it.
  const double left = ws.State.DispXMin;
  const double j = std::trunc((angle - left) / step) + std::trunc((left - scan.FirstAngle) / step);
  int m = win.Clamp(j);
  const int jj = m;
  for (int k = std::max(jj - 10, win.First); k <= std::min(jj + 10, win.Last); ++k)
    if (I(k) >= I(m)) m = k;

  double height = I(m) - B(peak.Position);
  if (height < 10) height = 10;
  peak.Intensity = static_cast<float>(height);
  const double half = peak.Intensity / 2.0;

  // The traditional estimate: at most one degree away from the maximum, the widths counted from the picked
  // position, halved and bounded.
  const float reach = 1.0f / scan.Step;
  int k = m;
  while (static_cast<float>(k) > static_cast<float>(m) - reach) {
    if (I(k) - B(A(k)) <= half || k <= win.First) break;
    --k;
  }
  peak.WhmLeft = static_cast<float>(std::max(std::min((peak.Position - A(k)) / 2, 0.8), 0.04));
  k = m;
  while (static_cast<float>(k) < static_cast<float>(m) + reach) {
    if (I(k) - B(A(k)) <= half || k >= win.Last) break;
    ++k;
  }
  peak.WhmRight = static_cast<float>(std::max(std::min((A(k) - peak.Position) / 2, 0.8), 0.08));

  float expo = 2.0f;
  if (ws.Fit.ProfileType == 3) expo = 10.0f;
  if (ws.Fit.ProfileType == 2) expo = 1.0f;
  peak.ExpoLeft = peak.ExpoRight = expo;

  // Better, where the data show it: each half width where the data fall to half the height above the straight
  // background, and for Pearson VII halves the exponent from the width at a quarter of the height, since
  // x¼/x½ = √(2^(1/m) + 1) for 1/(1 + k·x²)^m.
  const auto crossing = [&](int dir, double level) -> std::optional<double> {
    const int limit = static_cast<int>(std::lround(kStartSearchDegrees / std::fabs(step)));
    double previous = I(m) - B(A(m));
    for (int n = 1; n <= limit; ++n) {
      const int i = m + dir * n;
      if (i < win.First || i > win.Last) return std::nullopt;
      const double v = I(i) - B(A(i));
      if (v <= level) {
        const double f = previous > v ? (previous - level) / (previous - v) : 0.0;
        return std::fabs(A(i - dir) + f * (A(i) - A(i - dir)) - A(m));
      }
      if (v > 1.05 * height) return std::nullopt;  // a higher neighbour before the half height: no clean half
      previous = v;
    }
    return std::nullopt;
  };
  // The traditional fit protocol keeps the traditional start too, so that its results stay what they were.
  if (!ws.Settings.FitUntilConverged) return;
  for (const auto& [dir, width, exponent] :
       {std::tuple{-1, &peak.WhmLeft, &peak.ExpoLeft}, std::tuple{+1, &peak.WhmRight, &peak.ExpoRight}}) {
    const auto h2 = crossing(dir, height / 2);
    if (!h2 || !(*h2 >= std::fabs(step))) continue;  // a half width below a step cannot be read
    *width = static_cast<float>(*h2);
    if (ws.Fit.ProfileType == 2 || ws.Fit.ProfileType == 3) continue;
    const auto h4 = crossing(dir, height / 4);
    if (!h4) continue;
    const double r2 = (*h4 / *h2) * (*h4 / *h2);
    if (r2 > 1.0 + 1e-6) {
      const double m2 = 1.0 / std::log2(r2 - 1.0);
      if (std::isfinite(m2) && m2 > 0)
        *exponent = static_cast<float>(
            std::clamp(m2, static_cast<double>(ws.Settings.MinimumPearsonExponent), kStartMaximumExponent));
    }
  }
}

bool AddPickedPeak(Workspace& ws, double angle) {
  const int entry = std::max<int>(ws.Fit.PeakCount, 0);
  if (entry >= kMaxPeaks) return false;
  ws.Fit.PeakCount = entry + 1;
  SetNewPeakFlags(ws.Fit, entry);
  EstimatePeakStart(ws, angle);
  return true;
}

}  // namespace oreval
