// The report's page (one table of every method, the agreement check, the Williamson–Hall plot, A(L) and the rms
// strain curves) and its plain text for the batch tool.
#pragma once

#include <string>

#include "analysis/report.h"
#include "display/surface.h"

namespace oreval {

inline constexpr double kReportPageWidth = 1920;
inline constexpr double kReportPageHeight = 1440;

// "250.3 ± 1.2", "0.00150 ± 0.000021", or "not available: …" (σ reads "± not available" when unknown).
std::string MeasuredText(const TMeasured& m, bool strain);

void DrawReportPage(Surface& surface, const TReport& report);
std::string ReportText(const TReport& report);

}  // namespace oreval
