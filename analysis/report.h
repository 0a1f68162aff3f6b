// One report of size and strain by every method from the same fits: Scherrer, single-line Voigt, Williamson–Hall,
// the single-line Fourier analysis and Warren–Averbach side by side, with an agreement check between them.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/breadth_methods.h"
#include "analysis/multiple_line.h"
#include "analysis/single_line.h"
#include "core/outcome.h"
#include "core/workspace.h"

namespace oreval {

// The 6 × 6 covariance of peak (0-based) from the last fit's covariance kept in ws; empty while Params are no
// longer those of that fit or none was kept.
std::vector<double> PeakCovarianceOf(const Workspace& ws, int peak);
// The reflection of a fitted peak with the instrument's shape instrument (at the peak's angle).
TReflection ReflectionOf(const Workspace& ws, int peak, const TStandardLine& instrument, std::string name);

// One fitted file: its workspace (scan, peaks, covariance) and the Miller indices of its peaks, in order (those
// not given stay empty).
struct TReportFit {
  std::string Name;  // the fit file's name
  std::shared_ptr<const Workspace> Fit;
  std::vector<std::optional<std::array<int, 3>>> Hkl;
};

struct TReportOptions {
  double ScherrerK = 1;        // 1: the integral-breadth form gives ⟨L⟩vol
  bool Fourier = true;         // run the single-line Fourier analysis of each peak and Warren–Averbach per direction
  TLineAnalysisSettings Line;  // points, interval and derivative of the Fourier analyses
  std::string WorkFolder;      // where the Fourier analyses write their files (ending with '/'); "" none: no WA
};

// One flag of the agreement check: two volume-weighted sizes of the same reflection (or direction).
struct TAgreement {
  std::string First, Second, Reflection;  // methods
  double Difference = 0, Allowed = 0;     // Å
  bool Agree = true;
  std::string Text;
};

// The bias between two methods the agreement check allows besides their uncertainties, as a fraction of the
// mean of the two sizes (documented in the manual's report page).
struct TMethodBias {
  const char* First;
  const char* Second;
  double Fraction;
};
inline constexpr TMethodBias kMethodBiases[] = {
    {"Scherrer (integral breadth, K = 1)", "Fourier single-line <L>vol", 0.03},
    {"Voigt single-line", "Williamson-Hall, Voigt", 0.10},
    {"Voigt single-line", "Fourier single-line <L>vol", 0.15},
    {"Williamson-Hall, Lorentzian", "Williamson-Hall, Voigt", 0.15},
};

struct TReportReflection {
  TReflection Input;
  TReflectionBreadths Breadths;
  std::optional<TSingleLineResult> Fourier;
  int Order = 0;  // from the Miller indices; 0 unknown
};

struct TReport : TOutcome {
  std::vector<TReportReflection> Reflections;
  std::vector<TMethodValue> Rows;  // the table: every method, per reflection and across reflections
  std::vector<TWilliamsonHall> WilliamsonHall;
  std::vector<std::pair<std::string, TMultipleLineResult>> WarrenAverbach;  // per direction
  std::vector<TAgreement> Agreement;
};

// The report of every fitted peak of fits against the standard file's text (entries, or its instrument model).
TReport ComputeReport(const std::vector<TReportFit>& fits, const std::string& standardText,
                      const TReportOptions& options);

// "111" or "1,1,1" or "-1 1 0" → indices; empty when not three integers.
std::optional<std::array<int, 3>> ParseMillerIndices(const std::string& text);

}  // namespace oreval
