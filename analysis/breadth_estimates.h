// Sizes and distortions from breadths rather than Fourier coefficients: the variance and the integral breadth of
// the corrected profile, and per side of the peak from its Cauchy and Gauss components less the standard's.
#pragma once

#include <optional>
#include <span>

namespace oreval {

// Size in Å from the variance of P[1..N] (normalised, absolute) sampled at a step of (t_N − t_1)/N around the
// main peak at mainAngle (°2θ, point N/2); empty when the variance or its sum is zero.
std::optional<double> VarianceSize(std::span<const double> P, double mainAngle, int n, double firstAngle,
                                   double lastAngle, double lambda);

// Scherrer size (K = 1) in Å from the integral breadth (°2θ); empty for a zero breadth.
std::optional<double> IntegralBreadthSize(double breadth, double mainAngle, double lambda);

// Fractions of a Pearson VII side's integral breadth that are its Cauchy and its Gauss component.
double CauchyFraction(double m);
double GaussFraction(double m);

// Integral breadth (°2θ) of the symmetric Pearson VII 1/(1 + k·x²)^m; empty for m at or below ½.
std::optional<double> PearsonIntegralBreadth(double k, double m);

struct TSideEstimate {
  std::optional<double> Size;        // Å; negative when the sample's Cauchy breadth is below the standard's
  std::optional<double> Distortion;  // dimensionless
};

// One side of the main peak: its exponent m and half integral breadth b (°2θ) from the peak results, the
// standard's coefficient k and exponent of that side, the peak position (°2θ) and the wavelength (Å).
TSideEstimate SideBreadthEstimate(double m, double halfBreadth, double standardK, double standardM, double position,
                                  double lambda);

}  // namespace oreval
