// Weighted linear least squares by the normal equations, solved by Gauss–Jordan elimination with pivoting (the
// systems here have two or three unknowns).
#include "analysis/least_squares.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace oreval {

double TLinearFit::Sigma(int k) const {
  const auto p = Coefficients.size();
  const auto i = static_cast<std::size_t>(k);
  if (i >= p || Covariance.size() != p * p) return NAN;
  const double v = Covariance[i * p + i];
  return v >= 0 ? std::sqrt(v) : NAN;
}

TLinearFit FitLinear(std::span<const std::vector<double>> basis, std::span<const double> y,
                     std::span<const double> sigma) {
  TLinearFit f;
  const std::size_t n = y.size();
  if (n == 0 || basis.size() != n || sigma.size() != n) return f;
  const std::size_t p = basis[0].size();
  if (p == 0 || n < p) return f;
  for (const auto& row : basis)
    if (row.size() != p) return f;
  const auto weight = [&](std::size_t i) {
    const double s = sigma[i];
    return s > 0 && std::isfinite(s) ? 1 / (s * s) : 1.0;
  };
  // [N | I] with N = Aᵀ W A; b = Aᵀ W y.
  std::vector<double> a(p * 2 * p, 0.0), b(p, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = weight(i);
    for (std::size_t r = 0; r < p; ++r) {
      b[r] += w * basis[i][r] * y[i];
      for (std::size_t c = 0; c < p; ++c) a[r * 2 * p + c] += w * basis[i][r] * basis[i][c];
    }
  }
  double scale = 0;
  for (std::size_t r = 0; r < p; ++r) {
    a[r * 2 * p + p + r] = 1;
    scale = std::max(scale, std::fabs(a[r * 2 * p + r]));
  }
  if (!(scale > 0)) return f;
  for (std::size_t c = 0; c < p; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < p; ++r)
      if (std::fabs(a[r * 2 * p + c]) > std::fabs(a[pivot * 2 * p + c])) pivot = r;
    if (!(std::fabs(a[pivot * 2 * p + c]) > 1e-13 * scale)) return f;
    if (pivot != c) {
      for (std::size_t k = 0; k < 2 * p; ++k) std::swap(a[c * 2 * p + k], a[pivot * 2 * p + k]);
      std::swap(b[c], b[pivot]);
    }
    const double d = a[c * 2 * p + c];
    for (std::size_t k = 0; k < 2 * p; ++k) a[c * 2 * p + k] /= d;
    b[c] /= d;
    for (std::size_t r = 0; r < p; ++r) {
      if (r == c) continue;
      const double m = a[r * 2 * p + c];
      if (m == 0) continue;
      for (std::size_t k = 0; k < 2 * p; ++k) a[r * 2 * p + k] -= m * a[c * 2 * p + k];
      b[r] -= m * b[c];
    }
  }
  f.Coefficients = b;
  f.Residuals.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    double model = 0;
    for (std::size_t r = 0; r < p; ++r) model += basis[i][r] * b[r];
    f.Residuals[i] = y[i] - model;
    f.Chisq += f.Residuals[i] * f.Residuals[i] * weight(i);
  }
  f.DegreesOfFreedom = static_cast<int>(n - p);
  // With every σ known the propagated covariance stands, widened when the points scatter more than their σ say;
  // without them only the scatter can tell.
  const bool allKnown = std::all_of(sigma.begin(), sigma.end(), [](double s) { return s > 0 && std::isfinite(s); });
  const double reduced = f.DegreesOfFreedom > 0 ? f.Chisq / f.DegreesOfFreedom : NAN;
  const double factor = allKnown ? (f.DegreesOfFreedom > 0 ? std::max(1.0, reduced) : 1.0) : reduced;
  f.Covariance.resize(p * p);
  for (std::size_t r = 0; r < p; ++r)
    for (std::size_t c = 0; c < p; ++c) f.Covariance[r * p + c] = a[r * 2 * p + p + c] * factor;
  f.Ok = true;
  return f;
}

}  // namespace oreval
