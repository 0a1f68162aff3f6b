// The machine-readable results of the single-line and Warren–Averbach analyses, shared by `oreval-batch line
// --json`, `oreval-batch wa --json` and the Python module.
#pragma once

#include <string>

#include "analysis/multiple_line.h"
#include "analysis/single_line.h"

namespace oreval {

// Every number (null where not available), the standard lines, the last harmonic kept, the negative area,
// the coefficients of harmonics 0 … N/4, the files written and the warnings.
std::string LineJson(const TSingleLineResult& result);
// Orders, Step, SizeCoefficients, StrainRms, MeanStrain, StrainMeanMaxL, Wavelength, StrainAtMeanSize,
// SlopeSize, DistributionSize, Files and Notes.
std::string WaJson(const TMultipleLineResult& result);

}  // namespace oreval
