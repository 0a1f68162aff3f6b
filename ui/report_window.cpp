// The report window recomputes only when the fit or the standard file changed; it writes no files (the Fourier
// analyses it runs keep their results in memory).
#include "ui/report_window.h"

#include <memory>

#include "analysis/report.h"
#include "analysis/report_page.h"
#include "core/arith_fault.h"
#include "core/file_io.h"
#include "core/numtext.h"
#include "ui/main_window.h"
#include "ui/plot_window.h"

namespace oreval {
namespace {

constexpr const char* kObjectName = "sizeStrainReport";

// What the report depends on: the fitted parameters, the wavelength and the standard file's text.
std::string ReportKey(const Workspace& ws) {
  std::string key = ReadTextFile(StandardFilePath(ws)).value_or("(no standard file)");
  // Exact texts of the numbers (hexadecimal), so that any change of a parameter reruns the report.
  key += CFormat("|%a|%d", static_cast<double>(ws.Scan.LambdaMean), ws.Fit.PeakCount);
  for (float p : ws.Fit.Params) key += CFormat(",%a", static_cast<double>(p));
  return key + "|" + std::to_string(ws.Fit.Results.Covariance.size());
}

}  // namespace

TPlotWindow* SizeStrainReportWindow(const TFitWindow& main) {
  return main.findChild<TPlotWindow*>(QString::fromUtf8(kObjectName));
}

void ShowSizeStrainReport(TFitWindow& main) {
  TPlotWindow* window = SizeStrainReportWindow(main);
  if (!window) {
    Workspace& ws = main.Ws();
    auto report = std::make_shared<TReport>();
    TPlotSource source;
    source.Key = [&ws] { return ReportKey(ws); };
    source.Run = [&ws, report] {
      ClearFloatingPointFlags();
      try {
        const auto text = ReadTextFile(StandardFilePath(ws));
        TReportOptions options;
        options.Line = ws.LineAnalysis;
        *report =
            text ? ComputeReport({{ws.Scan.Stem, std::make_shared<Workspace>(ws), {}}}, *text, options) : TReport{};
        if (!text) report->Error = StandardFileMissingText(StandardFilePath(ws));
      } catch (const std::exception& error) {
        ClearFloatingPointFlags();
        *report = TReport{};
        report->Error = error.what();
      }
    };
    source.Draw = [report](Surface& surface) { DrawReportPage(surface, *report); };
    source.Folder = [&ws] { return AnalysisFolder(ws); };
    window = new TPlotWindow(QStringLiteral("Size and Strain Report"), source, main.Desktop(), &main);
    window->setObjectName(QString::fromUtf8(kObjectName));
  }
  window->Refresh();
  window->show();
  window->raise();
}

}  // namespace oreval
