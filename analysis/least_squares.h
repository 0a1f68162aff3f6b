// Weighted linear least squares over a few basis functions, with the covariance of the coefficients: the
// Caglioti law of the instrument function and the Williamson–Hall lines are both fitted with it.
#pragma once

#include <span>
#include <vector>

namespace oreval {

struct TLinearFit {
  bool Ok = false;                   // false when the normal equations are singular or there are too few points
  std::vector<double> Coefficients;  // one per basis function
  // Covariance of the coefficients, p × p row by row. With every point's σ known: (AᵀWA)⁻¹ times max(1, χ²/(n − p))
  // (the propagated uncertainty, widened when the points scatter more than their σ allow); otherwise (AᵀA)⁻¹ times
  // χ²/(n − p), the scatter alone, NaN when n = p (an exact fit says nothing about its uncertainty).
  std::vector<double> Covariance;
  std::vector<double> Residuals;  // y − fit per point
  double Chisq = 0;               // Σ (residual/σ)²
  int DegreesOfFreedom = 0;
  double Sigma(int k) const;  // √ of the diagonal entry; NaN when not known
};

// basis[i] holds the p basis values at point i; sigma[i] ≤ 0 or NaN counts as 1 (no uncertainty known).
TLinearFit FitLinear(std::span<const std::vector<double>> basis, std::span<const double> y,
                     std::span<const double> sigma);

}  // namespace oreval
