// oreval-batch instrument: the instrument function (Caglioti and exponent laws) from the fitted lines of a
// standard pattern, stored in the standard file after its terminating entry.
#include <memory>
#include <ostream>

#include "analysis/instrument_function.h"
#include "cli/commands.h"
#include "cli/fit_setup.h"
#include "cli/headless_platform.h"
#include "cli/options.h"
#include "fit/fit_file.h"
#include "fit/fit_problem.h"

namespace oreval::batch {
namespace {

constexpr const char* kInstrumentHelp =
    "usage: oreval-batch instrument FITFILE... [--file STDFILE] [--json]\n"
    "Fits the instrument function to every fitted peak of the fit files (a whole standard pattern: LaB6, Si,\n"
    "CeO2 measured on this instrument): the Caglioti law FWHM^2 = U tan^2(theta) + V tan(theta) + W (deg^2) for\n"
    "the FWHM and for each side's full width, and a straight line in 2theta for each side's exponent. Merges\n"
    "the peaks into the standard file STDFILE (default: oreval.std in the working directory) as the standard\n"
    "command does and stores the model after its terminating entry, where every analysis that reads the file\n"
    "takes the instrument's shape at the peak's own angle from it. Prints U, V and W with their standard\n"
    "uncertainties and the residual of each line; --json prints U, V, W, UError, VError, WError, Left and\n"
    "Right (the side laws and their exponent lines), FirstAngle, LastAngle, Lines (angle, FWHM, model FWHM and\n"
    "residual per line), Warnings and File. At least three lines are needed, four for the uncertainties.\n";

std::string LawJson(const TCagliotiLaw& law) {
  return "\"U\": " + JsonNumber(law.U) + ", \"V\": " + JsonNumber(law.V) + ", \"W\": " + JsonNumber(law.W) +
         ", \"UError\": " + JsonNumber(law.UError) + ", \"VError\": " + JsonNumber(law.VError) +
         ", \"WError\": " + JsonNumber(law.WError);
}

std::string InstrumentJson(const TInstrumentFit& fit, const std::vector<std::string>& warnings,
                           const std::string& path) {
  const TInstrumentModel& m = fit.Model;
  std::string j = "{\n  " + LawJson(m.Full);
  j += ",\n  \"Left\": {" + LawJson(m.Left) + ", \"ExponentA\": " + JsonNumber(m.ExponentLeft.A) +
       ", \"ExponentB\": " + JsonNumber(m.ExponentLeft.B) + "}";
  j += ",\n  \"Right\": {" + LawJson(m.Right) + ", \"ExponentA\": " + JsonNumber(m.ExponentRight.A) +
       ", \"ExponentB\": " + JsonNumber(m.ExponentRight.B) + "}";
  j += ",\n  \"FirstAngle\": " + JsonNumber(m.FirstAngle) + ",\n  \"LastAngle\": " + JsonNumber(m.LastAngle);
  j += ",\n  \"Lines\": [";
  for (std::size_t i = 0; i < fit.Residuals.size(); ++i) {
    const TInstrumentResidual& r = fit.Residuals[i];
    j += std::string(i ? ",\n    " : "\n    ") + "{\"Angle\": " + JsonNumber(r.Angle) +
         ", \"Fwhm\": " + JsonNumber(r.Fwhm) + ", \"ModelFwhm\": " + JsonNumber(r.ModelFwhm) +
         ", \"Residual\": " + JsonNumber(r.Fwhm - r.ModelFwhm) + ", \"LeftResidual\": " + JsonNumber(r.LeftResidual) +
         ", \"RightResidual\": " + JsonNumber(r.RightResidual) + "}";
  }
  j += "\n  ],\n  \"Warnings\": [";
  for (std::size_t i = 0; i < warnings.size(); ++i) j += (i ? ", " : "") + JsonString(warnings[i]);
  return j + "],\n  \"File\": " + JsonString(path) + "\n}\n";
}

}  // namespace

int RunInstrument(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--file", 1}}, {"--json", "--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kInstrumentHelp;
    return kExitOk;
  }
  if (options.Positional().empty()) {
    io.Err << kInstrumentHelp;
    return kExitUsage;
  }
  const std::string path = options.Value("--file").value_or(kStandardFileName);

  std::vector<TInstrumentPoint> points;
  std::vector<std::string> warnings;
  for (const std::string& fitFile : options.Positional()) {
    auto ws = std::make_unique<Workspace>();
    HeadlessPlatform platform(io.Err);
    if (!LoadBatchFitFile(*ws, platform, fitFile, io.Err, true)) return kExitFailure;
    if (const std::string w = FitNotConvergedWarning(ws->Fit.Results.Ending, ws->Fit.Results.TotalIterations);
        !w.empty())
      warnings.push_back(fitFile + ": " + w);
    for (const TInstrumentPoint& p : InstrumentPointsOf(*ws)) points.push_back(p);
  }
  const TInstrumentFit fit = FitInstrumentModel(points);
  warnings.insert(warnings.end(), fit.Notes.begin(), fit.Notes.end());
  if (!fit.Ok) {
    io.Err << "oreval-batch: " << fit.Error << '\n';
    return kExitFailure;
  }

  if (const std::string error = StoreInstrumentModel(path, points, fit.Model); !error.empty()) {
    io.Err << error << '\n';
    return kExitFailure;
  }

  if (options.Has("--json")) {
    io.Out << InstrumentJson(fit, warnings, path);
    return kExitOk;
  }
  TInstrumentFit shown = fit;
  shown.Notes = warnings;
  io.Out << InstrumentFitText(shown) << path << ": the lines and the instrument model stored\n";
  return kExitOk;
}

}  // namespace oreval::batch
