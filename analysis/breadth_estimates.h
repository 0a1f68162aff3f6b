// Sizes and distortions from breadths rather than Fourier coefficients: the variance and the integral breadth of
// the corrected profile, and per side of the peak from its Cauchy and Gauss components less the standard's.
#pragma once

#include <optional>
#include <span>

namespace oreval {

// Size in Å from the variance–range function W(R) of the corrected profile P[1..N] (any scale, sampled at step Å⁻¹
// in s = 2 sin θ / λ on a grid that repeats every N·step, its maximum at index centre). The slope dW/dR equals the
// coefficient c of tails c/s² of the profile normalised to unit area, and ⟨L⟩area = 1/(2π²·c). c is read from the
// tails between 1/8 and 1/4 and between 1/4 and 1/2 of the grid's width from the maximum, with the neighbouring
// repetitions' tails (c·π²/(R²·sin²(π s/R)) in all, R = N·step) accounted for; the size is given only when both
// ranges agree within kVarianceAgreement, that is when the tails do fall as 1/s².
inline constexpr double kVarianceAgreement = 0.05;
struct TVarianceEstimate {
  std::optional<double> Size;
  double Inner = 0, Outer = 0;  // c from the two ranges, Å⁻¹
};
TVarianceEstimate VarianceSize(std::span<const double> P, int n, int centre, double step);

// Scherrer size (K = 1) in Å from the integral breadth (°2θ); empty for a zero breadth.
std::optional<double> IntegralBreadthSize(double breadth, double mainAngle, double lambda);

// Fractions of a Pearson VII side's integral breadth that are its Cauchy and its Gauss component.
double CauchyFraction(double m);
double GaussFraction(double m);

// Integral breadth (°2θ) of the symmetric Pearson VII 1/(1 + k·x²)^m; empty for m at or below ½.
std::optional<double> PearsonIntegralBreadth(double k, double m);

struct TSideEstimate {
  std::optional<double> Size;        // Å; empty when the sample's Cauchy breadth is not above the standard's
  std::optional<double> Distortion;  // dimensionless
  bool CauchyNotAboveStandard = false;
};

// One side of the main peak: its exponent m and half integral breadth b (°2θ) from the peak results, the
// standard's coefficient k and exponent of that side, the peak position (°2θ) and the wavelength (Å).
TSideEstimate SideBreadthEstimate(double m, double halfBreadth, double standardK, double standardM, double position,
                                  double lambda);

}  // namespace oreval
