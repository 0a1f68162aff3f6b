// Logarithm and exponential for blocks of doubles in vector registers, for the model's one power per peak
// and point. Range reduction by powers of two with series on the reduced argument; results within a few
// units in the last place of the libm values, and no floating-point exception on ordinary arguments.
#pragma once

namespace oreval {

// lg[i] = ln g[i] and p[i] = exp(−m[i]·lg[i]) = g[i]^(−m[i]) for i < n; g ≥ 1 finite, m finite.
void LogAndPowerBlock(const double* g, const double* m, double* lg, double* p, int n);

}  // namespace oreval
