// The Python module's runs, each the batch tool's sequence of library calls: what `oreval-batch fit`, `line`,
// `wa` and `standard` do on the same inputs, so both give the same numbers.
#include "python/src/session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "analysis/standard_file.h"
#include "core/file_io.h"
#include "core/json_text.h"
#include "core/settings.h"
#include "display/scales.h"
#include "fit/fit_driver.h"
#include "fit/fit_file.h"
#include "fit/peak_start.h"
#include "fit/profile_model.h"
#include "fit/profile_options.h"
#include "scanio/format_table.h"
#include "scanio/load_driver.h"
#include "scanio/writers.h"
#include "treatment/intensity_transforms.h"
#include "treatment/lorentz_polarization.h"

namespace oreval::python {
namespace {

// The last message the logic showed, for an exception's text; fallback when it showed none.
std::string LastMessage(const TCapturePlatform& platform, const std::string& fallback) {
  return platform.Messages.empty() ? fallback : platform.Messages.back();
}

TDisplayAdjust AdjustOf(Workspace& ws, Platform& platform) {
  return [&ws, &platform] {
    ComputeAxisScales(ws);
    CMAdjustDisplay(ws, platform);
  };
}

// The folder written into: created when missing, ending with '/'.
std::string OutputFolder(const std::optional<std::string>& folder) {
  if (!folder || folder->empty()) return "";
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error || !std::filesystem::is_directory(*folder, error))
    throw TFormatFailure("cannot create the output folder '" + *folder + "'");
  return folder->back() == '/' ? *folder : *folder + '/';
}

}  // namespace

TScanSnapshot ReadScanFile(const std::string& path, std::optional<int> format, int block,
                           const std::optional<std::string>& settingsFile) {
  auto ws = std::make_unique<Workspace>();
  if (settingsFile && !FileExists(*settingsFile)) throw TFormatFailure(*settingsFile + ": settings file not found");
  // Without a settings file the built-in defaults apply: a library does not read the working directory's.
  ReadSettings(*ws, settingsFile.value_or(""));
  ws->Scan.LambdaMean = MeanWavelength(ws->Scan.Lambda1, ws->Scan.Lambda2);
  if (!FileExists(path)) throw TFormatFailure(path + ": file not found");
  ws->Scan.FileFormat = format.value_or(FormatForFile(path, ws->Scan.FileFormat));
  const TFormatDescriptor* descriptor = FindScanFormat(ws->Scan.FileFormat);
  if (!descriptor) throw TFormatFailure(path + ": no reader for format " + std::to_string(ws->Scan.FileFormat));
  ws->State.ScanBlock = block;
  TCapturePlatform platform;
  std::optional<TScanData> data = ReadScanForLoad(*ws, platform, path);
  if (!data) throw TFormatFailure(LastMessage(platform, path + ": not loaded as " + descriptor->Name));
  LoadScanData(*ws, platform, path, *data, false, AdjustOf(*ws, platform));
  TScanSnapshot snapshot{std::move(ws), std::move(*data)};
  return snapshot;
}

std::string WriteScanFile(const TScanSnapshot& scan, const std::string& path, const std::string& writer) {
  const TScanWriter* target = FindScanWriter(writer);
  if (!target) throw std::invalid_argument("no writer '" + writer + "'; the writers are raw, rd, asc and xda");
  std::string problem;
  if (!WriteScan(*target, scan.Data, scan.Ws->Settings, path, &problem))
    throw TFormatFailure(path + ": cannot be written");
  return problem;
}

std::shared_ptr<const Workspace> LoadFitFileSnapshot(const std::string& path) {
  auto ws = std::make_shared<Workspace>();
  TCapturePlatform platform;
  const TFitLoadResult loaded = LoadFitFile(*ws, platform, path);
  if (loaded == TFitLoadResult::Missing) throw TFormatFailure(path + ": fit file not found");
  if (loaded == TFitLoadResult::Rejected) throw TFormatFailure(LastMessage(platform, path + ": not a fit file"));
  return ws;
}

void SaveFitFileSnapshot(const Workspace& ws, const std::string& path) {
  if (!WriteFileAtomically(path, EncodeFitFile(ws))) throw TFormatFailure(path + ": cannot be written");
}

std::unique_ptr<Workspace> PrepareFitWorkspace(const TScanSnapshot& scan, const TFitCall& request) {
  const Workspace& loaded = *scan.Ws;
  const std::string& name = loaded.Scan.Path;
  // The starting model first, then the settings and the scan, which win: the batch tool's order.
  auto ws = request.Start ? std::make_unique<Workspace>(*request.Start) : std::make_unique<Workspace>();
  ws->Settings = loaded.Settings;
  ws->Scan.Lambda1 = loaded.Scan.Lambda1;
  ws->Scan.Lambda2 = loaded.Scan.Lambda2;
  ws->Scan.Lambda2Lambda1 = loaded.Scan.Lambda2Lambda1;
  ws->Scan.LambdaMean = loaded.Scan.LambdaMean;
  ws->Scan.FileFormat = loaded.Scan.FileFormat;
  ws->State.ScanBlock = loaded.State.ScanBlock;
  TCapturePlatform platform;
  LoadScanData(*ws, platform, name, scan.Data, request.Start != nullptr, AdjustOf(*ws, platform));

  if (const std::string why = ApplyFitRequest(*ws, platform, request); !why.empty())
    throw TFitFailure(name + ": " + why);
  return ws;
}

TFitRun RunFitRequest(const TScanSnapshot& scan, const TFitCall& request) {
  std::unique_ptr<Workspace> ws = PrepareFitWorkspace(scan, request);
  TFitRunReport report = RunFitRepeatedly(*ws, request.Repeat);
  if (!report.Failure.empty()) throw TFitFailure(ws->Scan.Path + ": " + report.Failure);
  return {std::move(ws), std::move(report)};
}

std::vector<double> ModelCurve(const Workspace& ws, const std::vector<double>& angles) {
  const TProfileOptions options = ProfileOptionsOf(ws);
  const int ma = 6 * ws.Fit.PeakCount + 4;
  std::vector<float> dyda(static_cast<std::size_t>(ma) + 1);
  std::vector<double> y;
  y.reserve(angles.size());
  for (double x : angles) {
    float v = 0;
    if (options.Doublet)
      DoubletProfileModel(options, static_cast<float>(x), ws.Fit.Params.data(), v, dyda.data(), ma);
    else
      ProfileModel(options, static_cast<float>(x), ws.Fit.Params.data(), v, dyda.data(), ma);
    y.push_back(v);
  }
  return y;
}

TSingleLineResult RunLineRequest(const TScanSnapshot& scan, const std::shared_ptr<const Workspace>& model,
                                 const TLineRequest& request) {
  TFitCall fit;
  fit.Start = model;
  std::unique_ptr<Workspace> ws = PrepareFitWorkspace(scan, fit);
  TLineAnalysisSettings& settings = ws->LineAnalysis;
  if (request.Points) settings.DataPoints = static_cast<float>(*request.Points);
  if (request.Interval) settings.Interval = static_cast<float>(*request.Interval);
  if (request.Order) settings.ReflectionOrder = *request.Order;
  if (request.DerivOrder) settings.DerivOrder = *request.DerivOrder;
  if (request.DerivPoints) settings.DerivPoints = *request.DerivPoints;
  PeaksToParams(*ws);
  ws->Fit.PeakFlags.fill(false);
  for (int k : request.Cluster) ws->Fit.PeakFlags[static_cast<std::size_t>(k - 1)] = true;
  TSingleLineResult result = request.OutputDir
                                 ? RunSingleLineAnalysis(*ws, request.Standard, OutputFolder(request.OutputDir))
                                 : AnalyseWithStandardFile(*ws, request.Standard);
  if (!result.Ok) throw TAnalysisFailure(ws->Scan.Path + ": " + result.Error);
  return result;
}

TMultipleLineResult RunWaRequest(TMultipleLineInputs inputs, const std::optional<std::string>& outputDir) {
  if (inputs.Orders.size() < 2) throw TAnalysisFailure(kMultipleLineOrdersMessage);
  std::sort(inputs.Orders.begin(), inputs.Orders.end());
  inputs.Stem = NamePart(inputs.Orders.front().second);
  TMultipleLineResult result =
      outputDir ? RunMultipleLineAnalysis(inputs, OutputFolder(outputDir)) : ComputeMultipleLineAnalysis(inputs);
  if (!result.Ok) throw TAnalysisFailure("wa: " + result.Error);
  return result;
}

TStandardUpdate MergeIntoStandardFile(const std::vector<std::pair<std::string, std::shared_ptr<const Workspace>>>& fits,
                                      const std::string& path) {
  std::vector<TStandardLine> existing;
  std::string tail;
  if (FileExists(path)) {
    const auto text = ReadTextFile(path);
    if (!text) throw TFormatFailure(path + ": cannot be read");
    const TStandardContent content = ReadStandardFile(*text);
    if (!content.Terminated)
      throw TFormatFailure(path + ": cannot be read up to its terminating entry (angle 0); not changed");
    existing = content.Lines;
    tail = content.Tail;
  }
  TStandardUpdate update;
  std::vector<TStandardLine> added;
  for (const auto& [name, ws] : fits) {
    if (ws->Fit.PeakCount < 1) throw TAnalysisFailure(name + ": holds no fitted peaks");
    for (int i = 0; i < ws->Fit.PeakCount; ++i) {
      const TStandardLine line = StandardLineFromPeak(ws->Fit.Peaks[i]);
      if (line.Angle > 0)
        added.push_back(line);
      else
        update.Notes.push_back(name + ": peak " + std::to_string(i + 1) + " at " + ExactText(line.Angle) +
                               " cannot be a standard entry; left out");
    }
  }
  const TStandardMerge merge = MergeStandardLines(existing, added, [&](const auto& old, const auto&) {
    update.Notes.push_back(path + ": entry at " + ExactText(old.Angle) + " replaced");
    return true;
  });
  if (!WriteFileAtomically(path, StandardFileText(merge.Lines, tail)))
    throw TFormatFailure(path + ": cannot be written");
  update.Entries = static_cast<int>(merge.Lines.size());
  update.Added = static_cast<int>(merge.Added.size());
  update.Replaced = static_cast<int>(merge.Replaced.size());
  return update;
}

TScanSnapshot CorrectScan(const TScanSnapshot& scan, const TCorrectionRequest& request) {
  auto ws = std::make_unique<Workspace>(*scan.Ws);
  TCapturePlatform platform;
  const TDisplayAdjust adjust = AdjustOf(*ws, platform);
  switch (request.Kind) {
    case TCorrection::LorentzPolarization:
      ws->State.SollerSlit1 = static_cast<float>(request.Soller1);
      ws->State.SollerSlit2 = static_cast<float>(request.Soller2);
      ws->State.OrientationSigma = static_cast<float>(request.Sigma);
      ApplyLorentzPolarization(*ws, platform, adjust);
      break;
    case TCorrection::Rachinger:
      CMRachinger(*ws, platform, adjust);
      break;
    case TCorrection::Scale:
      platform.Inputs.push_back(ExactText(request.Divisor));
      CMDivideIntensities(*ws, platform, adjust);
      break;
    case TCorrection::ToFixedSlit:
      CMToFixedSlit(*ws, platform, adjust);
      break;
    case TCorrection::ToVariableSlit:
      CMToVariableSlit(*ws, platform, adjust);
      break;
  }
  if (!platform.Refusals.empty()) throw TAnalysisFailure(platform.Refusals.back());
  TScanData data = ScanDataOf(ws->Scan);
  data.Blocks = scan.Data.Blocks;
  TScanSnapshot corrected{std::move(ws), std::move(data)};
  return corrected;
}

}  // namespace oreval::python
