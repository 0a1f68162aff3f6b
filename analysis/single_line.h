// The single-line size analysis: a cluster of fitted peaks rebuilt on a grid uniform in reciprocal space,
// deconvolved with the instrumental standard, its Fourier coefficients, distribution and breadth estimates.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/size_distribution.h"
#include "analysis/standard_file.h"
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
  std::string Stem;
  std::string Standard;  // "the peak used as standard was at …"
};

struct TSingleLineResult {
  // False when the analysis could not run; Error then says why (shown in the window, printed by the batch tool).
  bool Ok = false;
  std::string Error;

  int N = 0;             // transform length
  double M = 0;          // Å per harmonic
  int MainPeak = 0;      // 1-based peak number
  double MainAngle = 0;  // x_g, °2θ
  TStandardLine Standard;
  double FirstAngle = 0, LastAngle = 0;  // t_1, t_N

  // Curves, 1-based [1..N]: sample S and standard G normalised, the corrected profile P normalised and absolute.
  std::vector<double> Sample, StandardProfile, Corrected;
  std::vector<double> Coefficients;  // conditioned A, 1-based; A[k] belongs to L = (k − 1)·M; N/2 entries
  std::vector<double> Angles;        // t_j of the grid, 1-based [1..N], °2θ
  std::vector<double> Deconvolved;   // the corrected profile before normalisation, 1-based [1..N] ("a.cor")
  TSizeDistribution Distribution;

  // Results; empty where a value is not available (the text then says so).
  std::optional<double> VarianceSize, IntegralBreadth, IntegralBreadthSize;
  std::optional<double> LeftSize, LeftDistortion, RightSize, RightDistortion;
  std::optional<double> DistributionSize, SlopeSize;

  TSingleLineTexts Texts;
  std::vector<std::string> Warnings;  // shown on the page and in the batch tool's JSON
  std::vector<std::string> Files;     // paths written
};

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
