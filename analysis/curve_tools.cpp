// Normalisation to the maximum and the tangent intercept of a falling curve.
#include "analysis/curve_tools.h"

#include <algorithm>
#include <stdexcept>

namespace oreval {

// Scales 1-based curves to their maximum and finds where the steepest falling tangent of a curve
// meets zero. NormaliseToMaxUnlessZero tests the maximum before it leaves the division to
// NormaliseToMax, and TangentIntercept extends the segment that SteepestSegment picks.
void NormaliseToMax(std::span<double> v, uint32_t count) {
  if (v.size() < count + 1ull) throw std::out_of_range("NormaliseToMax: vector shorter than count");
  double max = -1111111111111.1;
  for (uint32_t i = 1; i <= count; ++i) {
    if (v[i] >= max) max = v[i];
  }
  for (uint32_t i = 1; i <= count; ++i) v[i] /= max;
}

double NormaliseToMaxUnlessZero(std::span<double> v, uint32_t count) {
  if (count < 1) return 0;
  if (v.size() < count + 1ull) throw std::out_of_range("NormaliseToMaxUnlessZero: vector shorter than count");
  const double max = *std::max_element(v.begin() + 1, v.begin() + count + 1);
  if (max != 0) NormaliseToMax(v, count);
  return max;
}

TSteepestSegment SteepestSegment(uint32_t n, std::span<const double> A) {
  TSteepestSegment steepest;
  const int64_t last = static_cast<int64_t>(n / 4) - 1;
  // The loop reads A[last + 1]: n = 64 gives last = 15, so 17 elements are needed.
  if (A.size() < 2 || (last >= 3 && A.size() < static_cast<uint64_t>(last) + 2)) {
    throw std::out_of_range("SteepestSegment: curve shorter than n/4");
  }
  for (int64_t k = 3; k <= last; ++k) {
    const double s = A[k + 1] - A[k];
    if (s < steepest.Slope) {
      steepest.Slope = s;
      steepest.Idx = static_cast<int>(k);
    }
  }
  return steepest;
}

double TangentIntercept(uint32_t n, std::span<const double> A, int& idx) {
  const TSteepestSegment steepest = SteepestSegment(n, A);
  idx = steepest.Idx;
  // The tangent is first carried back to index 0: A[4] = 0.8 with slope −0.1 gives 1.2 there,
  // which puts the zero at 1.2 / 0.1 = 12.
  const double intercept = A[idx] - idx * steepest.Slope;
  return -intercept / steepest.Slope;
}

}  // namespace oreval
