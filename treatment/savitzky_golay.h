// Savitzky–Golay convolution coefficients and the LU decomposition with back substitution they are solved with.
//
// References: Savitzky & Golay (1964) least-squares smoothing and differentiation by convolution; Crout's LU
// decomposition with implicit partial pivoting. All vectors and matrices are 1-based (element 0 unused).
#pragma once

#include <span>
#include <vector>

namespace oreval {

// A square matrix indexed [1..n][1..n]; row and column 0 exist and are unused.
using TLuMatrix = std::vector<std::vector<double>>;
TLuMatrix MakeLuMatrix(int n);

// Fills c[1..np] with the coefficients of the window nl points left and nr points right of the centre for
// derivative order ld of a degree-m polynomial, in wrap-around order: offset k (−nl ≤ k ≤ nr) is stored at
// c[((np − k) mod np) + 1]. For ld > 0 the filter gives the x^ld coefficient in units of the point spacing
// (ld! times smaller than the derivative). Returns false, with c[1..np] all zero, for arguments that do not
// define a filter (np < nl + nr + 1, nl < 0, nr < 0, ld < 0, ld > m, nl + nr < m, or c shorter than np + 1);
// those are also handed to the numerical error reporter.
bool savgol(std::span<double> c, int np, int nl, int nr, int ld, int m);

// Replaces a[1..n][1..n] by its LU decomposition with row interchanges recorded in indx[1..n]; d becomes ±1 by
// the parity of the interchanges. A zero pivot is replaced by 1e-20. Returns false, leaving a unchanged, when a
// row is entirely zero (the matrix is singular and no pivoting scale exists).
bool ludcmp(TLuMatrix& a, int n, std::span<int> indx, double& d);

// Solves a·x = b with the decomposition from ludcmp; b[1..n] is replaced by x.
void LuBackSubstitute(const TLuMatrix& a, int n, std::span<const int> indx, std::span<double> b);

}  // namespace oreval
