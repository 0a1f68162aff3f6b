// Layout of the fit's parameter vector: where each peak's six entries and the background lie, and the
// limits a trial vector must respect. Every index into Params goes through these helpers.
#pragma once

namespace oreval {

// The six entries of a peak, in vector order: height, position, left k and m, right k and m, with the width
// parameter k = (2^(1/m) − 1) / w² for the half width w.
enum class TPeakParam : int { Height = 1, Position, KLeft, ExpoLeft, KRight, ExpoRight };
inline constexpr int kParamsPerPeak = 6;
inline constexpr int kBackgroundParams = 4;  // x³, x², x, 1

// Length ma of the 1-based vector for n peaks, and the number of peaks a vector of length ma holds.
constexpr int ParamCount(int peaks) { return kParamsPerPeak * peaks + kBackgroundParams; }
constexpr int PeaksOfParamCount(int ma) { return (ma - kBackgroundParams) / kParamsPerPeak; }
// 1-based index of a peak's entry (peak 0-based).
constexpr int PeakParamIndex(int peak, TPeakParam which) { return kParamsPerPeak * peak + static_cast<int>(which); }
// 1-based index of background coefficient b (0 = x³ .. 3 = constant) after n peaks.
constexpr int BackgroundParamIndex(int peaks, int b) { return kParamsPerPeak * peaks + 1 + b; }
// A pointer p with p[1..6] the peak's six entries, from the 1-based vector a.
template <typename T>
constexpr T* PeakEntries(T* a, int peak) {
  return a + kParamsPerPeak * peak;
}

// Limits on a trial vector: exponents between the minimum Pearson exponent (a setting) and 100, width
// parameters at least 5 × 10⁻¹¹ (left) and 5 × 10⁻¹⁰ (right).
inline constexpr float kMaximumExponent = 100.0f;
inline constexpr float kMinimumLeftK = 5e-11f;
inline constexpr float kMinimumRightK = 5e-10f;

// Whether every peak of the 1-based vector a (held entries included) lies within the limits.
inline bool WithinParameterLimits(const float* a, int ma, float minimumExponent) {
  for (int j = 0; j < PeaksOfParamCount(ma); ++j) {
    const float* p = PeakEntries(a, j);
    const float mL = p[static_cast<int>(TPeakParam::ExpoLeft)], mR = p[static_cast<int>(TPeakParam::ExpoRight)];
    if (mL < minimumExponent || mL > kMaximumExponent || mR < minimumExponent || mR > kMaximumExponent) return false;
    if (p[static_cast<int>(TPeakParam::KLeft)] < kMinimumLeftK ||
        p[static_cast<int>(TPeakParam::KRight)] < kMinimumRightK)
      return false;
  }
  return true;
}

}  // namespace oreval
