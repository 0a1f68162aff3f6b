// Conditioning of size coefficients A(L) and the column-length distribution with the two mean sizes, shared by
// the single-line and the multiple-line analysis.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace oreval {

// Second-derivative filter of the distribution: Savitzky–Golay coefficients in wrap-around order (c[1] lag 0,
// c[2 … p+1] lags −1 … −p, c[2p+1 … p+2] lags +1 … +p) for p points on each side.
struct TDerivativeFilter {
  std::vector<double> Coefficients;  // [1..2p+1]
  int Points = 2;                    // p
  bool Valid = false;                // false when the filter refused the order/points (all zero then)
};
// The filter of a run: degree derivOrder, p = derivPoints (at most 9).
TDerivativeFilter MakeDerivativeFilter(int derivOrder, int derivPoints);

// Replaces the start of A up to its steepest falling segment by that segment's straight line and normalises
// A[1 … N/4 + 20] to its maximum. A[k] belongs to harmonic k − 1; A must hold N/4 + 21 entries. Returns the index
// of the steepest segment.
int ConditionCoefficients(std::span<double> A, int n);

struct TSizeDistribution {
  std::vector<double> D;  // [1 … N/4], D[s + 1] is the value at harmonic s, normalised to its maximum
  int Idx = 1;            // steepest segment of the conditioned coefficients
  // Where the tangent at Idx meets zero, in index units of A (index 1 is L = 0, as the page draws it); empty
  // when the curve never falls.
  std::optional<double> X0;
  double S0 = 0;  // Σ D[s+1], s = 1 … N/4 − 3
  double S1 = 0;  // Σ s·D[s+1]
  int N = 0;
  double M = 0;  // Å per harmonic

  bool HasMean() const { return S0 > 0; }
  double MeanHarmonic() const { return S1 / S0; }  // h̄, only when HasMean()
  std::optional<double> DistributionSize() const;  // h̄·M in Å
  std::optional<double> SlopeSize() const;         // x0·M in Å
  int LastDrawnHarmonic() const { return N / 4 - 5; }
};

// ⟨L⟩area = −A(0)/A′(0) from the start of A(L) (A[k] belongs to harmonic k − 1, M Å per harmonic; harmonics
// 0 … last are used), without the bias of a secant: a quadratic through three neighbouring harmonics gives the
// tangent, and the size is where that tangent meets zero.
// - The quadratic starts at harmonic 0. A hook (a first fall more than twice the next) is skipped, at most three
//   harmonics; the tangent is then still taken at L = 0, on the quadratic extrapolated there.
// - A curve that starts flat (each fall larger than the one before: fitted exponents above 1 give A′(0) = 0) is
//   followed to its steepest fall, half-way between the first two harmonics of the quadratic, and the size is the
//   decay length A/(−A′) there. For the exponential A(L) of a size broadening that equals ⟨L⟩area wherever it is
//   taken, where the tangent's zero would lie one tangent point too far.
// Empty when the tangent does not fall.
struct TSlopeEstimate {
  std::optional<double> Size;  // Å
  int First = 0;               // first harmonic of the quadratic
  double TangentAt = 0;        // harmonic of the tangent point
};
// With first > 0 the harmonics before it are not used (coefficients whose start was conditioned into a straight
// line): the quadratic starts there and the tangent is taken at L = 0 on it.
TSlopeEstimate InitialSlopeSize(std::span<const double> A, int last, double m, int first = 0);

// The harmonics a conditioned start replaced by a straight line: the first harmonic after the run of equal falls
// from harmonic 0 (within the six digits of a coefficient file), 0 when the start is no straight line.
int ConditionedStart(std::span<const double> A, int last);

// The smoothed second derivative of the conditioned A as the column-length distribution, its sums and the tangent
// intercept. A must hold N/4 + p + 1 entries. With lastHarmonic, the derivative is taken only where the filter's
// window stays within harmonics 0 … lastHarmonic (the rest of D is 0): coefficients cut off after it would put a
// step, and a spike of the derivative, at the cut.
TSizeDistribution SizeDistribution(std::span<const double> A, int n, double m, const TDerivativeFilter& filter,
                                   int lastHarmonic = std::numeric_limits<int>::max());

// The distribution file: lines s = 1 … N/4 − 4 with s·M, a tab and D[s + 1] (six significant digits).
std::string DistributionFileText(const TSizeDistribution& dist);

// The reference log-normal density (σ² = 0.29, μ = −0.133) drawn against the relative size x.
double ReferenceLogNormal(double x);

// C(s) = (D[3] + … + D[s+1]) / S0 for s = 2 … N/4 − 3; entry s of the result (index 0, 1 unused). Empty when
// S0 is not positive.
std::vector<double> CumulativeDistribution(const TSizeDistribution& dist);

}  // namespace oreval
