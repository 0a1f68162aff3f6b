// The plot of a series: fitted parameters with their ±σ against the frame number or the order key.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/workspace.h"
#include "display/surface.h"

namespace oreval {

// The parameters --plot names, in the order of oreval.dat's columns, then "chisq"; nothing for an unknown name.
std::optional<int> PlotParameter(const std::string& name);
// "position, fwhm, ..." for the usage message.
std::string PlotParameterNames();
// Value and σ (NaN where the fit gives none) of the parameter of peak j after a fit with χ² chisq.
std::pair<double, double> PlotValue(const Workspace& ws, int parameter, int peak, double chisq);

struct TPlotCurve {
  int Parameter = 0;
  int Peak = 0;  // from 0
  std::vector<double> X, Y, Sigma;
};

// One panel per parameter (in the order given), one colour per peak, error bars of ±σ.
void DrawSeriesPlot(Surface& surface, const std::vector<int>& parameters, const std::vector<TPlotCurve>& curves,
                    const std::string& xLabel);

}  // namespace oreval
