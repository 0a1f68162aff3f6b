// The single-line size analysis: a cluster of fitted peaks rebuilt on a grid uniform in reciprocal space,
// deconvolved with the instrumental standard, its Fourier coefficients, distribution and breadth estimates.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/size_distribution.h"
#include "analysis/standard_file.h"
#include "core/outcome.h"
#include "core/workspace.h"

namespace oreval {

// The result texts in the order the page shows them.
struct TSingleLineTexts {
  std::string Variance;         // "D from variance …"
  std::string IntegralBreadth;  // "Fourier-Integralbreadth: …"
  std::string LeftSide;         // "DEHLEZ et al., left side …"
  std::string RightSide;        // "DEHLEZ et al., right side …"
  std::string Distribution;     // "Fourier Analysis,  <D> from distr.: …" or "Error.: ........."
  std::string Slope;            // "Fourier Analysis,  <D> from slope: …"
  std::string SlopeRule;        // where the tangent of the slope size was taken
  std::string Stem;
  std::string Standard;       // "the peak used as standard was at …" or "the standard was interpolated between …"
  std::string Deconvolution;  // the harmonic where the deconvolution stopped and the corrected profile's negative area
};

// Not Ok when the analysis could not run; Error then says why (shown in the window, printed by the batch tool).
// Notes are shown on the page and in the batch tool's JSON ("Warnings").
struct TSingleLineResult : TOutcome {
  int N = 0;                                 // transform length
  double M = 0;                              // Å per harmonic
  int MainPeak = 0;                          // 1-based peak number
  double MainAngle = 0;                      // x_g, °2θ
  TStandardLine Standard;                    // the instrument's shape used (interpolated: Angle is the peak's)
  std::vector<TStandardLine> StandardLines;  // the standard file's entries it came from, one or two
  double FirstAngle = 0, LastAngle = 0;      // t_1, t_N

  // Curves, 1-based [1..N]: sample S and standard G normalised, the corrected profile P normalised and absolute.
  std::vector<double> Sample, StandardProfile, Corrected;  // Corrected keeps its sign
  std::vector<double> Coefficients;  // conditioned A, 1-based; A[k] belongs to L = (k − 1)·M; N/2 entries
  std::vector<double> Angles;        // t_j of the grid, 1-based [1..N], °2θ
  std::vector<double> Deconvolved;   // the corrected profile before normalisation, 1-based [1..N] ("a.cor")
  TSizeDistribution Distribution;
  int Cutoff = 0;              // first harmonic the deconvolution left out; N/2 + 1 when it kept all
  double LastCoefficient = 0;  // A(L) at the last harmonic kept
  double NegativeArea = 0;     // of the corrected profile, as a fraction of its positive area
  TSlopeEstimate Slope;        // how the size from the slope was found

  // Results; empty where a value is not available (the text then says so).
  std::optional<double> VarianceSize, IntegralBreadth, IntegralBreadthSize;
  std::optional<double> LeftSize, LeftDistortion, RightSize, RightDistortion;
  std::optional<double> DistributionSize, SlopeSize;

  TSingleLineTexts Texts;
  std::vector<std::string> Files;  // paths written
};

// The part of the analysis that works on the profiles alone. S and G are the sample and the standard sampled at
// N points 1/(N·Δ) apart in s, each holding the sum of its profile's repetitions one grid width apart (what a
// circular transform assumes), S with its peak at index N/2 and G with its maximum at N/2; any scale.
//
// Rules:
// - The deconvolution stops at the first harmonic where the standard's or the sample's transform falls below
//   1e-3 of its harmonic 0 or the quotient stops falling (DeconvolveWithCutoff); the later harmonics are zero.
// - A(L) at harmonic k (L = k·Δ) is the quotient's cosine part over harmonic 0, which holds the whole profile's
//   area. A(L) counts as died out below 0.01.
// - ⟨L⟩vol = 1/β, β the integral breadth in s of the corrected profile with its signs, available when A(L) has
//   died out by the last harmonic kept; the distribution's mean when A(L) has died out by L = N·Δ/4 as well.
// - ⟨L⟩area from the slope: InitialSlopeSize on the coefficients before conditioning.
// - ⟨L⟩area from the variance: VarianceSize on the corrected profile.
struct TProfileCorrection {
  int Cutoff = 0;  // first harmonic left out (N/2 + 1: none); 0 when the standard has no area
  double LastCoefficient = 0, NegativeArea = 0;
  double Breadth = 0;                          // integral breadth in s, Å⁻¹
  std::vector<double> Deconvolved, Corrected;  // [1..N]: as deconvolved, and normalised to its maximum
  std::vector<double> Coefficients;            // conditioned, [1..N/2]
  TSizeDistribution Distribution;
  TSlopeEstimate Slope;
  std::optional<double> SlopeSize, DistributionSize, VarianceSize, IntegralBreadthSize;  // Å
  std::vector<std::string> Notes;
};
TProfileCorrection CorrectProfile(std::span<const double> S, std::span<const double> G, int n, double interval,
                                  const TDerivativeFilter& filter);

// Computes the analysis of the cluster flagged in ws.Fit.PeakFlags with ws.LineAnalysis, the standard file's text
// and ws.Scan.LambdaMean; writes nothing.
TSingleLineResult ComputeSingleLineAnalysis(const Workspace& ws, std::string_view standardText);

// Writes "a.cor", the coefficient file "%s.f%d", the step file "%s.a3" and the distribution file "%s.s%d" (from
// Stem and ReflectionOrder) into outputDir (ending with '/', or empty for the working directory) and records
// their paths in result.Files; false with result.Error set when one cannot be written.
bool WriteSingleLineFiles(const Workspace& ws, TSingleLineResult& result, const std::string& outputDir);

// Reads the standard file at standardPath and computes; writes nothing (a window recomputes for display).
TSingleLineResult AnalyseWithStandardFile(const Workspace& ws, const std::string& standardPath);
// Reads the standard file at standardPath, computes and writes the files: an analysis the user asked for.
TSingleLineResult RunSingleLineAnalysis(const Workspace& ws, const std::string& standardPath,
                                        const std::string& outputDir);

// The message shown when the standard file at path is missing or unreadable; the analysis is abandoned.
std::string StandardFileMissingText(const std::string& path);

// The file texts of one result: "a.cor" and the coefficient file.
std::string CorrectedProfileText(const TSingleLineResult& result);
std::string CoefficientFileText(const TSingleLineResult& result);

}  // namespace oreval
