// Two small array routines of the Fourier analyses: normalisation to the maximum and the tangent intercept.
#pragma once

#include <cstdint>
#include <span>

namespace oreval {

// Divides v[1..count] by the largest of these elements (a negative maximum included).
void NormaliseToMax(std::span<double> v, uint32_t count);

// NormaliseToMax unless the largest of v[1..count] is zero, where dividing would turn every value into NaN;
// returns that largest value.
double NormaliseToMaxUnlessZero(std::span<double> v, uint32_t count);

// The steepest segment A[k] → A[k+1] for k = 3 … n/4 − 1 (the first of equally steep ones): its index, or 1
// with slope 100000 when n < 16 leaves none to examine.
struct TSteepestSegment {
  int Idx = 1;
  double Slope = 100000.0;
};
TSteepestSegment SteepestSegment(uint32_t n, std::span<const double> A);

// Steepest falling segment A[k] → A[k+1] for k = 3 … n/4 − 1 (the first of equally steep ones wins); returns
// the abscissa, in index units, where the line through (idx, A[idx]) with that slope meets zero, and sets idx.
// With no segment examined (n < 16) idx is 1 and the slope 100000.
double TangentIntercept(uint32_t n, std::span<const double> A, int& idx);

}  // namespace oreval
