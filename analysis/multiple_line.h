// The multiple-line Warren–Averbach analysis over the coefficient files of up to six orders of one reflection.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/size_distribution.h"
#include "core/outcome.h"
#include "core/workspace.h"

namespace oreval {

// The run refuses fewer than two orders with the dialog's message.
inline constexpr const char* kMultipleLineOrdersMessage = "At least two peaks necessary for Warren-Averbach";

// Ordinary least squares y = a + b·x over x[1..n], y[1..n]; both results in single precision as stored.
void FitStraightLine(const std::vector<double>& y, const std::vector<double>& x, int n, float& b, float& a);

struct TMultipleLineInputs {
  std::vector<std::pair<int, std::string>> Orders;  // (order 1 … 6, coefficient file path), increasing order
  std::string StepFile;
  int DerivOrder = 2, DerivPoints = 2;
  // Wavelength in Å for a step file that does not record its own; 0 unknown (the strain is then not available).
  double Wavelength = 0;
  // 2θ of the first order when the step file does not record it (needed for the strain); 0 unknown.
  double FirstOrderAngle = 0;
  std::string Stem = "test";
  // A window recomputes only when its inputs change (or the files on disk do).
  bool operator==(const TMultipleLineInputs&) const = default;
};
// The inputs of the desktop's dialog choices: files relative to the analysis folder unless absolute.
TMultipleLineInputs MultipleLineInputs(const Workspace& ws);

// One Warren–Averbach plot line (drawn for L ≤ 30).
struct TWarrenAverbachLine {
  std::vector<std::pair<double, double>> Points;  // (h², ln|1e-10 + A|) per used order
  double Intercept = 0, Slope = 0;
};

struct TMultipleLineTexts {
  std::string Distribution;  // "Warren-Averbach,  <D> from distr.: …" or "Error.: ........."
  std::string Slope;         // "Warren-Averbach,  <D> from slope: …"
  std::string Strain;        // "Warren-Averbach,   <strain>: …"
  std::string Orders;        // "Orders used:  1.  2.  "
  std::string Stem;
};

struct TMultipleLineResult : TOutcome {
  std::vector<int> Orders;
  double H2Max = 0;                              // h² of the last used order
  double M = 0;                                  // Å per harmonic
  std::optional<double> FirstOrderSpacing;       // d₁ in Å
  std::optional<double> Wavelength;              // Å, the one d₁ was found with
  int LineCount = 0;                             // coefficient lines used (every used file has them)
  int N = 0;                                     // reconstructed transform length 2·LineCount
  std::vector<double> SizeCoefficients;          // conditioned A_S, 1-based
  std::vector<std::optional<double>> StrainRms;  // 1-based per line; ε_rms dimensionless, empty where not available
  // Lines 2 … StrainLines carry a coefficient above the noise floor in every order: the mean strain is taken over
  // them (without the lines whose ln A rises with the order). 1 when no line qualifies.
  int StrainLines = 1;
  std::vector<TWarrenAverbachLine> Lines;  // lines L = 1 … min(30, LineCount)
  TSizeDistribution Distribution;
  std::optional<double> MeanStrain, StrainAtMeanSize, DistributionSize, SlopeSize;

  TMultipleLineTexts Texts;
  std::vector<std::string> Files;
  // The texts of "afour.dat" and "%s.siz" as (name, text), written by WriteMultipleLineFiles.
  std::vector<std::pair<std::string, std::string>> Outputs;
};

// The first line of "afour.dat": it names the columns of the lines below (one per column length from L = 0 in
// steps of M: the size coefficient A_S and the strain in percent, "nan" where none). It is not a number, so
// readers that skip non-numeric lines read the file as before.
inline constexpr const char* kAfourHeader = "# A_S  strain_rms_percent";

// A coefficient at or below this fraction of its file's first (L = 0) coefficient is taken as noise: the
// deconvolution and the transform leave values of this order where the profile holds nothing.
inline constexpr double kCoefficientNoiseFloor = 1e-3;

// Reads the step and coefficient files and computes; writes nothing (a window recomputes for display).
TMultipleLineResult ComputeMultipleLineAnalysis(const TMultipleLineInputs& inputs);
// Writes the result's "afour.dat" and "%s.siz" into outputDir (ending with '/', or empty for the working
// directory) and records their paths in result.Files; false with result.Error set when one cannot be written.
bool WriteMultipleLineFiles(TMultipleLineResult& result, const std::string& outputDir);
// Computes and writes: an analysis the user asked for.
TMultipleLineResult RunMultipleLineAnalysis(const TMultipleLineInputs& inputs, const std::string& outputDir);

}  // namespace oreval
