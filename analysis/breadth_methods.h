// Size and strain from the breadths of fitted profiles: Scherrer, the single-line Voigt analysis and
// Williamson–Hall, each with its uncertainty propagated to first order from the fit's covariance.
//
// Conventions: s = 2 sin θ / λ (Å⁻¹); a breadth b in °2θ is b·(π/180)·cos θ / λ in s. The Voigt separation takes
// the ratio FWHM/β of a profile to the Voigt function with that ratio (an exact numerical inversion of the Voigt
// integral breadth and FWHM, Langford's method) and gives its Cauchy and Gauss integral breadths; the instrument's
// are taken off as Cauchy breadths subtract and Gauss breadths subtract in squares.
//   Scherrer:     D = K λ / (B cos θ), B the corrected breadth (integral breadth or FWHM of the corrected Voigt);
//                 with K = 1 on the integral breadth D is the volume-weighted ⟨L⟩vol.
//   Voigt:        D = 1/βC (volume-weighted), apparent strain e = βG/(2 s₀) (Stokes & Wilson).
//   Williamson–Hall over the reflections, against s₀:
//     Lorentzian  β* = 1/D + 2e s₀ with β* = β − β_instrument;
//     Gaussian    β*² = 1/D² + (2e s₀)² with β*² = β² − β²_instrument;
//     Voigt       βC* = 1/D + 2eC s₀ and βG*² = 1/DG² + (2e s₀)²: size from the Cauchy line, strain from the Gauss
//     line.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/standard_file.h"

namespace oreval {

// Voigt functions by their Cauchy (βC) and Gauss (βG) integral breadths, any unit.
struct TVoigtBreadths {
  double Cauchy = 0, Gauss = 0;
};
// The Voigt function's integral breadth and FWHM.
double VoigtIntegralBreadth(TVoigtBreadths v);
double VoigtFwhm(TVoigtBreadths v);
// FWHM/β runs from 2/π (Cauchy) to 2√(ln 2/π) (Gauss); ratios up to kVoigtRatioSlack beyond are taken as the bound
// (a fitted Pearson VII exponent a little off 1 or ∞); further beyond the profile is no Voigt and there is none.
inline constexpr double kVoigtRatioSlack = 0.02;
std::optional<TVoigtBreadths> VoigtFromFwhmAndBreadth(double fwhm, double breadth);

// A value with its 1σ (NaN when not known); Value empty when the method gives none, Reason then says why.
struct TMeasured {
  std::optional<double> Value;
  double Sigma = NAN;
  std::string Reason;
};

// One fitted reflection as the methods need it: the split Pearson VII entries of its peak (1-based, height,
// position, kL, mL, kR, mR) and their covariance, the instrument's shape at the peak, the wavelength.
struct TReflection {
  std::string Name;
  std::array<double, 7> Params{};  // [1..6]
  std::vector<double> Covariance;  // 6 × 6 over Params[1..6]; empty when unknown
  TStandardLine Instrument;        // half widths and exponents at the peak's angle
  double Lambda = 0;               // Å
  std::optional<std::array<int, 3>> Hkl;
};

// The derived breadths of a reflection: observed, instrumental and corrected, in °2θ and in s.
struct TReflectionBreadths {
  bool Ok = false;
  std::string Error;
  double Angle = 0, S0 = 0;      // °2θ, Å⁻¹
  double Fwhm = 0, Breadth = 0;  // observed, °2θ
  double InstrumentFwhm = 0, InstrumentBreadth = 0;
  TVoigtBreadths Sample, Instrument, Corrected;    // °2θ; Corrected.Cauchy may be ≤ 0 (no size broadening seen)
  double CorrectedBreadth = 0, CorrectedFwhm = 0;  // of the corrected Voigt, °2θ
  double ToS = 0;                                  // factor from °2θ to s at this angle
};
TReflectionBreadths BreadthsOf(const TReflection& r);

struct TMethodValue {
  std::string Method;      // "Scherrer (integral breadth, K = 1)", "Voigt single-line", ...
  std::string Reflection;  // the reflection's name, or "all" for a method over reflections
  std::string SizeKind;    // "volume-weighted" or "area-weighted"
  TMeasured Size;          // Å
  std::string StrainKind;  // "apparent e = βG/(2 s0)", "rms", "" for none
  TMeasured Strain;
};

// Scherrer on the integral breadth and on the FWHM, and the Voigt single-line result, of one reflection.
std::vector<TMethodValue> SingleReflectionMethods(const TReflection& r, double scherrerK);

// One Williamson–Hall line and its points.
struct TWilliamsonHallLine {
  std::string Kind;                 // "Lorentzian", "Gaussian", "Voigt (Cauchy part)", "Voigt (Gauss part)"
  std::vector<double> X, Y, Sigma;  // s₀ (or s₀²) and β* (or β*²) in s units, per reflection used
  double Intercept = 0, Slope = 0, InterceptSigma = NAN, SlopeSigma = NAN;
  std::vector<double> Residuals;
  bool Ok = false;
};
struct TWilliamsonHall {
  std::string Direction;  // "" for all reflections, "[111]" for one direction
  std::vector<std::string> Reflections;
  TWilliamsonHallLine Lorentzian, Gaussian, Cauchy, Gauss;
  std::vector<TMethodValue> Values;  // Lorentzian, Gaussian, Voigt
  std::vector<std::string> Notes;
};
TWilliamsonHall WilliamsonHall(const std::vector<TReflection>& reflections, const std::string& direction = "");
// One analysis over all reflections, and one per direction ([h k l] reduced) that has two or more reflections
// when Miller indices are given.
std::vector<TWilliamsonHall> WilliamsonHallAnalyses(const std::vector<TReflection>& reflections);

// "[111]" for 1 1 1, 2 2 2, 3 3 3 …: the indices over their greatest common divisor, signs kept.
std::string DirectionOf(const std::array<int, 3>& hkl);

}  // namespace oreval
