// Each analysis window holds its last result; the analysis reruns only when its inputs' key changed, checked at
// every paint, once a second and before every output. Its files are written into the analysis folder only for an
// analysis the user asked for (the dialog's OK and the outputs), never by a repaint.
#include "ui/line_analysis.h"

#include <memory>

#include "analysis/analysis_key.h"
#include "analysis/analysis_pages.h"
#include "analysis/line_dialogs.h"
#include "analysis/multiple_line.h"
#include "analysis/single_line.h"
#include "analysis/standard_file.h"
#include "core/arith_fault.h"
#include "core/commands.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/plot_window.h"

namespace oreval {
namespace {

// The analyses run inside painting, where no message box may open: a fault becomes the page's error text.
template <typename Result, typename Run>
Result Guarded(Run&& run) {
  ClearFloatingPointFlags();
  try {
    return run();
  } catch (const ArithmeticFault&) {
    ClearFloatingPointFlags();
    Result failed;
    failed.Error = "Floating Point Error!";
    return failed;
  } catch (const std::exception& error) {
    Result failed;
    failed.Error = error.what();
    return failed;
  }
}

}  // namespace

TPlotWindow* SingleLineWindow(const TFitWindow& main) {
  return qobject_cast<TPlotWindow*>(main.Child(TChildWindow::SingleLinePlot));
}

TPlotWindow* MultipleLineWindow(const TFitWindow& main) {
  return qobject_cast<TPlotWindow*>(main.Child(TChildWindow::MultipleLinePlot));
}

void InstallLineAnalysis(TFitWindow& main) {
  Workspace& ws = main.Ws();
  Platform& platform = main.Desktop();

  auto single = std::make_shared<TSingleLineResult>();
  TPlotSource singleSource;
  singleSource.Key = [&ws] { return SingleLineInputKey(ws, StandardFilePath(ws)); };
  singleSource.Run = [&ws, single] {
    *single = Guarded<TSingleLineResult>([&ws] { return AnalyseWithStandardFile(ws, StandardFilePath(ws)); });
  };
  singleSource.Draw = [single](Surface& surface) { DrawSingleLinePage(surface, *single); };
  singleSource.Write = [&ws, single] { WriteSingleLineFiles(ws, *single, AnalysisFolder(ws)); };
  singleSource.Folder = [&ws] { return AnalysisFolder(ws); };
  main.ReplaceChild(TChildWindow::SingleLinePlot,
                    new TPlotWindow(QStringLiteral("Single Line Analysis"), singleSource, platform, &main));

  auto multiple = std::make_shared<TMultipleLineResult>();
  TPlotSource multipleSource;
  multipleSource.Key = [&ws] { return MultipleLineInputKey(MultipleLineInputs(ws)); };
  multipleSource.Run = [&ws, multiple] {
    *multiple = Guarded<TMultipleLineResult>([&ws] { return ComputeMultipleLineAnalysis(MultipleLineInputs(ws)); });
  };
  multipleSource.Draw = [multiple](Surface& surface) { DrawMultipleLinePage(surface, *multiple); };
  multipleSource.Write = [&ws, multiple] { WriteMultipleLineFiles(*multiple, AnalysisFolder(ws)); };
  multipleSource.Folder = [&ws] { return AnalysisFolder(ws); };
  main.ReplaceChild(TChildWindow::MultipleLinePlot,
                    new TPlotWindow(QStringLiteral("Multiple Line Analysis"), multipleSource, platform, &main));
}

}  // namespace oreval
