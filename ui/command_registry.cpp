// The command table of the main window. Each row passes the workspace, the platform and, where the command ends
// by adjusting the display, the main window's display adjustment as it stands when the command runs.
#include "ui/command_registry.h"

#include <filesystem>
#include <string>

#include "analysis/instrument_function.h"
#include "analysis/line_dialogs.h"
#include "core/main_commands.h"
#include "display/derivative_options.h"
#include "display/mouse.h"
#include "display/page_output.h"
#include "display/scales.h"
#include "fit/fit_file.h"
#include "fit/peak_editor.h"
#include "fit/peak_results.h"
#include "fit/profile_options.h"
#include "scanio/load_driver.h"
#include "scanio/writers.h"
#include "treatment/correction_undo.h"
#include "treatment/intensity_transforms.h"
#include "treatment/lorentz_polarization.h"
#include "ui/fit_graph_window.h"
#include "ui/fit_run.h"
#include "ui/line_analysis.h"
#include "ui/lorentz_dialog.h"
#include "ui/main_window.h"
#include "ui/multiple_line_dialog.h"
#include "ui/page_view.h"
#include "ui/peak_dialog.h"
#include "ui/plot_window.h"
#include "ui/report_window.h"
#include "ui/results_window.h"
#include "ui/scan_plot_controller.h"
#include "ui/series_dialog.h"
#include "ui/single_line_dialog.h"
#include "ui/standard_editor.h"

namespace oreval {

namespace {

// A load replaces the intensities a correction left, so the undo item follows every load.
void AfterScanLoad(const Workspace& ws, Platform& platform) { UpdateUndoCorrectionMenu(ws, platform); }

void AfterFitLoad(const Workspace& ws, Platform& platform) { UpdateUndoCorrectionMenu(ws, platform); }

// The dialog's OK asks for the analysis: its files are written now, and only now.
void CommitPlot(TPlotWindow* plot) {
  if (plot) plot->Commit();
}

}  // namespace

TCommandTable MainWindowCommands(TFitWindow& main) {
  Workspace& ws = main.Ws();
  Platform& platform = main.Desktop();
  TFitWindow* window = &main;
  auto adjust = [window] { return window->DisplayAdjust(); };
  auto fitGraphics = [window] { return qobject_cast<TFitGraphWindow*>(window->Child(TChildWindow::FitGraphics)); };
  auto plot = [window] { return window->PlotController(); };
  auto scanPlotFilter = [] { return DerivativeCoefficients(); };

  TCommandTable table = {
      // File
      {cmd::kLoadNew, {[&ws, &platform, adjust] {
         CMLoadNew(ws, platform, adjust());
         AfterScanLoad(ws, platform);
       }}},
      {cmd::kLoadRetain, {[&ws, &platform, adjust] {
         CMLoadRetain(ws, platform, adjust());
         AfterScanLoad(ws, platform);
       }}},
      {cmd::kLoadFit, {[&ws, &platform, adjust] {
         CMLoadFit(ws, platform, adjust());
         AfterFitLoad(ws, platform);
       }}},
      {cmd::kFileOptions, {[window] { window->CMFileOptions(); }}},
      {cmd::kSaveResults, {[&ws, &platform] {
         CMSaveFitResult(ws, platform);
         const std::string written = ws.Scan.Drive + ws.Scan.Dir + "oreval.dat";
         std::error_code error;
         if (ws.Fit.PeakCount > 0 && std::filesystem::exists(written, error))
           platform.ShowNotice(kWrittenNotice + written);
       }}},
      {cmd::kSaveSiemensRaw, {[&ws, &platform] { CMSaveSiemensRaw(ws, platform); }}},
      {cmd::kSavePhilipsRd, {[&ws, &platform] { CMSavePhilipsRd(ws, platform); }}},
      {cmd::kSaveAscii, {[&ws, &platform] { CMSaveAsciiScan(ws, platform); }}},
      {cmd::kSaveXda, {[&ws, &platform] { CMSaveXdaScan(ws, platform); }}},
      {cmd::kChangeFileName, {[&ws, &platform] { CMChangeFileName(ws, platform); }}},
      {cmd::kPrint, {[&ws, window, scanPlotFilter] {
         PrintWithDialog(PrintPainter(TOutputPage::ScanPlot, ws, scanPlotFilter()), kPrintDocumentName, window,
                         ProposedOutputPath(ws, ".pdf"));
       }}},
      {cmd::kPrinterSetup, {[window] { PrinterSetupDialog(window); }}},
      {cmd::kMetafileScan, {[&ws, &platform, window, scanPlotFilter] {
         CMWritePageFile(
             TOutputPage::ScanPlot, ws, platform,
             [window](const std::string& caption, const std::string& dir, const std::string&) {
               return ChooseVectorFile(window, caption, dir);
             },
             scanPlotFilter());
       }}},
      {cmd::kCopyScan,
       {[&ws, &platform, scanPlotFilter] { CMCopyPage(TOutputPage::ScanPlot, ws, platform, scanPlotFilter()); }}},
      {cmd::kExit, {[window] { window->close(); }}},

      // Fit
      {cmd::kRangeByInput, {[&ws, &platform, plot] {
         TScanPlotController* controller = plot();
         CMRangeByInput(ws, platform,
                        [controller](const TRangeFields& shown) { return controller->RangeDialog(shown); });
       }}},
      {cmd::kRangeByMouse, {[&ws, &platform] { CMRangeByMouse(ws, platform); }}},
      {cmd::kSelectPeaks, {[&ws, &platform] { CMSelectPeaks(ws, platform); }}},
      {cmd::kStartFit, {[window] {
         if (TFitRunner* runner = FitRunnerOf(*window)) runner->Start();
       }}},
      {cmd::kAbandonFit, {[&ws, &platform] { CMAbandonFit(ws, platform); }}},
      {cmd::kFitSeries, {[&ws, &platform, window] {
         if (ws.Fit.PeakCount < 1) {
           platform.Message(kNoPeaksText, "Error", TMsgIcon::Stop, true);
           return;
         }
         auto* dialog = new TSeriesDialog(ws, window);
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->show();
       }}},
      {cmd::kEditPeaks, {[&ws, &platform, window] {
         CMEditPeaks(ws, platform, [window](TPeakEditor& editor) { RunPeakDialog(editor, window); });
       }}},
      {cmd::kShowFitGraphics, {[&ws, &platform] { CMShowFitGraphics(ws, platform); }}},
      {cmd::kShowResults, {[&platform, window] {
         CMShowResults(platform);
         if (auto* results = qobject_cast<TResultWindow*>(window->Child(TChildWindow::Results)))
           results->View()->update();
       }}},
      {cmd::kFitPageMetafile, {[fitGraphics] {
         if (TFitGraphWindow* graphics = fitGraphics()) graphics->RunCommand(cmd::kFitPageMetafile);
       }}},
      {cmd::kFitPageCopy, {[fitGraphics] {
         if (TFitGraphWindow* graphics = fitGraphics()) graphics->RunCommand(cmd::kFitPageCopy);
       }}},

      // Profile options: the marks follow the workspace.
      {cmd::kPearson7, {[&ws, &platform] { CMPearson7(ws, platform); }, {}, [&ws] { return ws.Fit.ProfileType == 1; }}},
      {cmd::kCauchy, {[&ws, &platform] { CMCauchy(ws, platform); }, {}, [&ws] { return ws.Fit.ProfileType == 2; }}},
      {cmd::kGauss, {[&ws, &platform] { CMGauss(ws, platform); }, {}, [&ws] { return ws.Fit.ProfileType == 3; }}},
      {cmd::kAsymmetric, {[&ws, &platform] { CMAsymmetric(ws, platform); }, {}, [&ws] { return !ws.Fit.Symmetric; }}},
      {cmd::kSameShape,
       {[&ws, &platform, window] {
          CMSameShape(ws, platform, [window] { window->Commands().Dispatch(cmd::kEditPeaks); });
        },
        {},
        [&ws] { return ws.Fit.SameShape; }}},
      {cmd::kSeparateAlpha2,
       {[&ws, &platform] { CMSeparateAlpha2(ws, platform); }, {}, [&ws] { return ws.Fit.SeparateAlpha2; }}},
      {cmd::kWavelength, {[window] { window->CMWavelength(); }}},

      // General options: display, corrections and their undo, views.
      {cmd::kAdjustDisplay, {[&ws, &platform] { CMAdjustDisplay(ws, platform); }}},
      {cmd::kFixedSlit, {[&ws, &platform, adjust] { CMToFixedSlit(ws, platform, adjust()); }}},
      {cmd::kVariableSlit, {[&ws, &platform, adjust] { CMToVariableSlit(ws, platform, adjust()); }}},
      {cmd::kRachinger, {[&ws, &platform, adjust] { CMRachinger(ws, platform, adjust()); }}},
      {cmd::kLorentzPolarization, {[&ws, &platform, window, adjust] {
         CMLorentzPolarization(
             ws, platform, [window](TLorentzFields& fields) { return RunLorentzDialog(fields, window); }, adjust());
       }}},
      {cmd::kDivideIntensities, {[&ws, &platform, adjust] { CMDivideIntensities(ws, platform, adjust()); }}},
      {cmd::kSubtractPeak, {[&ws, &platform] { CMSubtractPeak(ws, platform); }}},
      // Dropped files load outside the command map, so the item's gray state is brought up to date when its menu opens.
      {cmd::kUndoCorrection,
       {[&ws, &platform, adjust] { CMUndoCorrection(ws, platform, adjust()); },
        [&ws] { return CanUndoCorrection(ws); }}},
      {cmd::kDerivatives, {[&ws, &platform, plot] {
         TScanPlotController* controller = plot();
         CMDerivatives(ws, platform, [controller](const TDerivativeFields& shown, const TDerivativeAccept& accept) {
           controller->DerivativeDialog(shown, accept);
         });
       }}},
      {cmd::kQFactors, {[&platform] { CMCompanion(platform); }}},

      // Size/Strain
      {cmd::kEditStandard, {[&ws, &platform, window] {
         CMEditStandard(ws,
                        [&platform, window](const std::string& path) { OpenStandardEditor(path, platform, window); });
       }}},
      {cmd::kAddPeaksToStandard, {[&ws, &platform] { CMAddPeaksToStandard(ws, platform); }}},
      {cmd::kSingleLine, {[&ws, &platform, window] {
         if (CMSingleLine(ws, platform, [&ws, &platform, window](TSingleLineFields& fields) {
               return RunSingleLineDialog(ws, fields, platform, window);
             }))
           CommitPlot(SingleLineWindow(*window));
       }}},
      {cmd::kMultipleLine, {[&ws, &platform, window] {
         if (CMMultipleLine(ws, platform, [&ws, &platform, window](TMultipleLineFields& fields) {
               return RunMultipleLineDialog(ws, fields, platform, window);
             }))
           CommitPlot(MultipleLineWindow(*window));
       }}},
      {cmd::kInstrumentFunction, {[&ws, &platform] { CMInstrumentFunction(ws, platform); }}},
      {cmd::kSizeStrainReport, {[window] { ShowSizeStrainReport(*window); }}},

      // Help
      {cmd::kHelpIndex, {[&platform] { CMHelpIndex(platform); }}},
      {cmd::kHelpKeyword, {[&platform] { CMHelpKeyword(platform); }}},
      {cmd::kHelpContext, {[&platform] { CMHelpContext(platform); }}},
      {cmd::kAbout, {[window] { window->CMAbout(); }}},
  };
  for (int id = cmd::kSpacing1; id <= cmd::kSpacing20; ++id)
    table.push_back({id, {[&ws, id] { CMDataSpacing(ws, id); }}});
  // The fit's weighting and protocol: settings, kept at exit; the marks follow them.
  for (const auto& [id, weighting] :
       {std::pair{cmd::kWeightPoisson, TWeighting::Poisson}, std::pair{cmd::kWeightCounts, TWeighting::Counts},
        std::pair{cmd::kWeightUnit, TWeighting::Unit}})
    table.push_back({id,
                     {[&ws, weighting] { ws.Settings.Weighting = weighting; },
                      {},
                      [&ws, weighting] { return ws.Settings.Weighting == weighting; }}});
  table.push_back({cmd::kFitUntilConverged,
                   {[&ws] { ws.Settings.FitUntilConverged = !ws.Settings.FitUntilConverged; },
                    {},
                    [&ws] { return ws.Settings.FitUntilConverged; }}});
  return table;
}

void InstallCommands(TFitWindow& main) {
  Workspace& ws = main.Ws();
  Platform& platform = main.Desktop();
  TFitWindow* window = &main;
  main.Commands() = TCommandMap(MainWindowCommands(main));
  // The one input rule: while a fit runs, menus, keys, toolbar, drops and the mouse on the plot wait for it.
  main.Commands().SetInputBlocked([window] {
    const TFitRunner* runner = FitRunnerOf(*window);
    return runner && runner->Running();
  });
  main.SetFitFileHooks(
      [&ws, &platform, window] {
        LoadFitFile(ws, platform, ws.Settings.StartDir + kLastFitName, window->DisplayAdjust());
        AfterFitLoad(ws, platform);
        window->ApplyMenuRules();
      },
      [&ws] { SaveFitFiles(ws); });
  main.ApplyMenuRules();
}

}  // namespace oreval
