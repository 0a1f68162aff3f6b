// The profile model: parameter vector, split Pearson VII peaks (optionally Kα1/Kα2 doublets) plus a cubic
// background, their derivatives, and the ties of shared and symmetric shapes.
//
// Parameter vector a (1-based, ma = 6·n + 4): per peak j (0-based) 6j+1 height, 6j+2 position (degrees 2θ),
// 6j+3 kL, 6j+4 mL, 6j+5 kR, 6j+6 mR with k = (2^(1/m) − 1) / w² for the half width w; then the background
// coefficients of x³, x², x and 1.
#pragma once

#include "core/workspace.h"
#include "fit/param_layout.h"

namespace oreval {

inline constexpr double kAlpha2HeightRatio = 0.5;

// The workspace options that shape the model.
struct TProfileOptions {
  bool Symmetric = false;
  bool SameShape = false;
  bool Doublet = false;       // SeparateAlpha2
  double Lambda1 = 1.540562;  // Å
  double Lambda2 = 1.544390;  // Å
};

TProfileOptions ProfileOptionsOf(const Workspace& ws);

// Builds Params from Peaks[0..PeakCount) and Background. A zero width or exponent divides by zero:
// the floating-point flags record it for the caller's check.
void PeaksToParams(Workspace& ws);

// Model value y at x and the derivatives dyda[1..ma]; a and dyda are 1-based.
void ProfileModel(const TProfileOptions& options, float x, const float* a, float& y, float* dyda, int ma);
// The doublet: each component takes the half on its own side of its own centre (Kα1 by x − x0,
// Kα2 by x − ρ·x0), so the model is continuous; the derivatives go to the entries of the half used.
void DoubletProfileModel(const TProfileOptions& options, float x, const float* a, float& y, float* dyda, int ma);

// ρ: the Kα2 position over the Kα1 position x0 (Bragg's law at the longer wavelength).
double Alpha2PositionFactor(const TProfileOptions& options, double x0);

// The ties of shared and symmetric shapes, applied to v with values taken from s (both 1-based, may alias).
void ApplyTies(const TProfileOptions& options, float* v, const float* s, int ma);

// Evaluates the model for a block of points: y[i] and, in the point-major Jacobian jac, the derivative of
// parameter p at point i in jac[i * stride + column[p]] (column 1-based by parameter; held parameters may all
// share one scratch column). Everything runs in double; no allocation, one exp/log pair per peak, point and
// component.
struct TModelBlock {
  const double* X = nullptr;  // n angles
  int N = 0;
  double* Y = nullptr;  // n model values
  double* Jac = nullptr;
  int Stride = 0;
  const int* Column = nullptr;  // 1..ma
};
void EvaluateModelBlock(const TProfileOptions& options, const double* a, int ma, const TModelBlock& block);

}  // namespace oreval
