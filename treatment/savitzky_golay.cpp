// Savitzky–Golay coefficients through the normal equations of the window's polynomial fit, solved by LU.
#include "treatment/savitzky_golay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "fit/nr_arrays.h"

namespace oreval {

namespace {
constexpr double kTiny = 1e-20;
}

TLuMatrix MakeLuMatrix(int n) { return TLuMatrix(n + 1, std::vector<double>(n + 1, 0.0)); }

bool ludcmp(TLuMatrix& a, int n, std::span<int> indx, double& d) {
  std::vector<double> vv(n + 1, 0.0);  // implicit scaling of each row
  d = 1.0;
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j) big = std::max(big, std::fabs(a[i][j]));
    // A zero row would make the row scale infinite and leave the pivot undefined; nothing sensible can follow.
    if (big == 0.0) {
      nr::NumericalError("Singular matrix in routine ludcmp");
      for (int k = 1; k <= n; ++k) indx[k] = k;
      return false;
    }
    vv[i] = 1.0 / big;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i <= n; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const double figure = vv[i] * std::fabs(sum);
      if (figure >= big) {
        big = figure;
        imax = i;
      }
    }
    if (imax != j) {
      std::swap(a[imax], a[j]);
      d = -d;
      vv[imax] = vv[j];
    }
    indx[j] = imax;
    if (a[j][j] == 0.0) a[j][j] = kTiny;
    if (j != n) {
      const double scale = 1.0 / a[j][j];
      for (int i = j + 1; i <= n; ++i) a[i][j] *= scale;
    }
  }
  return true;
}

void LuBackSubstitute(const TLuMatrix& a, int n, std::span<const int> indx, std::span<double> b) {
  int ii = 0;  // first non-vanishing element of b, so leading zeros cost nothing
  for (int i = 1; i <= n; ++i) {
    const int ip = indx[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (ii != 0) {
      for (int j = ii; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0.0) {
      ii = i;
    }
    b[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

bool savgol(std::span<double> c, int np, int nl, int nr, int ld, int m) {
  if (np < 1 || c.size() < static_cast<std::size_t>(np) + 1) {
    nr::NumericalError("bad args in savgol");
    return false;
  }
  std::fill(c.begin() + 1, c.begin() + np + 1, 0.0);
  // Arguments outside these bounds give a singular system or index past the work arrays.
  if (np < nl + nr + 1 || nl < 0 || nr < 0 || ld < 0 || ld > m || nl + nr < m) {
    nr::NumericalError("bad args in savgol");
    return false;
  }

  const int size = m + 1;
  TLuMatrix a = MakeLuMatrix(size);
  // Normal equations of the polynomial fit: entry (r, t) is the window's sum of k^(r + t − 2).
  for (int p = 0; p <= 2 * m; ++p) {
    double sum = p == 0 ? 1.0 : 0.0;
    for (int k = 1; k <= nr; ++k) sum += std::pow(static_cast<double>(k), p);
    for (int k = 1; k <= nl; ++k) sum += std::pow(static_cast<double>(-k), p);
    const int q = std::min(p, 2 * m - p);
    for (int j = -q; j <= q; j += 2) a[1 + (p + j) / 2][1 + (p - j) / 2] = sum;
  }
  std::vector<int> indx(size + 1, 0);
  double d = 0.0;
  if (!ludcmp(a, size, indx, d)) return false;

  std::vector<double> b(size + 1, 0.0);
  b[ld + 1] = 1.0;
  LuBackSubstitute(a, size, indx, b);

  for (int k = -nl; k <= nr; ++k) {
    double sum = b[1];
    double f = 1.0;
    for (int j = 1; j <= m; ++j) {
      f *= k;
      sum += b[j + 1] * f;
    }
    c[((np - k) % np) + 1] = sum;
  }
  return true;
}

}  // namespace oreval
