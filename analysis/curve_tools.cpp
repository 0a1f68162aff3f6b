// Normalisation to the maximum and the tangent intercept of a falling curve.
#include "analysis/curve_tools.h"

#include <stdexcept>

namespace oreval {

void NormaliseToMax(std::span<double> v, uint32_t count) {
  if (v.size() < count + 1ull) throw std::out_of_range("NormaliseToMax: vector shorter than count");
  double max = -1111111111111.1;
  for (uint32_t i = 1; i <= count; ++i) {
    if (v[i] >= max) max = v[i];
  }
  for (uint32_t i = 1; i <= count; ++i) v[i] /= max;
}

double TangentIntercept(uint32_t n, std::span<const double> A, int& idx) {
  double slope = 100000.0;
  idx = 1;
  const int64_t last = static_cast<int64_t>(n / 4) - 1;
  if (A.size() < 2 || (last >= 3 && A.size() < static_cast<uint64_t>(last) + 2)) {
    throw std::out_of_range("TangentIntercept: curve shorter than n/4");
  }
  for (int64_t k = 3; k <= last; ++k) {
    const double s = A[k + 1] - A[k];
    if (s < slope) {
      slope = s;
      idx = static_cast<int>(k);
    }
  }
  const double intercept = A[idx] - idx * slope;
  return -intercept / slope;
}

}  // namespace oreval
