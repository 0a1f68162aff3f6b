// The machine-readable result of a fit, shared by `oreval-batch fit --json` and the Python module.
#pragma once

#include <string>
#include <vector>

#include "core/workspace.h"
#include "fit/fit_problem.h"
#include "fit/fit_request.h"

namespace oreval {

// Every peak field with its standard uncertainty (null when held), the background, reliability, residual
// error, χ², iterations, fit points, seconds, stop reason, evaluations and degrees of freedom.
std::string FitJson(const Workspace& ws, const TFitRunReport& run);

}  // namespace oreval
