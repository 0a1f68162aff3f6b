// oreval-batch report: size and strain by every method from the same fits, one table with uncertainties, the
// Williamson–Hall lines, Warren–Averbach per direction and the agreement check.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>

#include "analysis/report.h"
#include "analysis/report_page.h"
#include "cli/commands.h"
#include "cli/fit_setup.h"
#include "cli/headless_platform.h"
#include "cli/options.h"
#include "core/file_io.h"
#include "core/numtext.h"
#include "fit/fit_file.h"
#include "fit/fit_problem.h"

namespace oreval::batch {
namespace {

constexpr const char* kReportHelp =
    "usage: oreval-batch report FITFILE... --standard STDFILE [--hkl H,K,L]... [--k K] [--points 256|512|1024]\n"
    "         [--interval 2.5|5|10|20] [--deriv-order D] [--deriv-points P] [--no-fourier] [--out DIR] [--json]\n"
    "         [--page OUT.svg|.pdf|.png]\n"
    "Size and strain of every fitted peak of the fit files by every method, from the same fits: Scherrer (K,\n"
    "default 1, on the integral breadth and on the FWHM), the single-line Voigt analysis, Williamson-Hall\n"
    "(Lorentzian, Gaussian and Voigt forms, over all peaks and, when --hkl gives Miller indices, per direction),\n"
    "the single-line Fourier analysis of each peak and Warren-Averbach over the orders of each direction. The\n"
    "instrument's shape at each peak comes from STDFILE: its instrument model when it holds one (see the\n"
    "instrument command), else its entries as for the line command. --hkl is given once per peak, in the order\n"
    "of the fit files and their peaks (111, 1,1,1 or -1,1,0). Every size (Å) and strain carries its standard\n"
    "uncertainty propagated from the fit's covariance, or \"not available\" with the reason. The Fourier files\n"
    "go into DIR when given (else a temporary folder that is removed). --json prints Reflections, Methods,\n"
    "WilliamsonHall, WarrenAverbach, Agreement and Warnings; --page draws the report page.\n";

std::string Measured(const TMeasured& m) {
  return m.Value ? JsonNumber(*m.Value) + ", \"Error\": " + JsonNumber(m.Sigma) + ", \"Reason\": null"
                 : "null, \"Error\": null, \"Reason\": " + JsonString(m.Reason);
}

std::string Numbers(const std::vector<double>& v) {
  std::string j = "[";
  for (std::size_t i = 0; i < v.size(); ++i) j += (i ? ", " : "") + JsonNumber(v[i]);
  return j + "]";
}

std::string Strings(const std::vector<std::string>& v) {
  std::string j = "[";
  for (std::size_t i = 0; i < v.size(); ++i) j += (i ? ", " : "") + JsonString(v[i]);
  return j + "]";
}

std::string ReportJson(const TReport& r) {
  std::string j = "{\n  \"Reflections\": [";
  for (std::size_t i = 0; i < r.Reflections.size(); ++i) {
    const TReportReflection& x = r.Reflections[i];
    const TReflectionBreadths& b = x.Breadths;
    j += std::string(i ? "," : "") + "\n    {\"Name\": " + JsonString(x.Input.Name) +
         ", \"Angle\": " + JsonNumber(x.Input.Params[2]) + ", \"Order\": " + std::to_string(x.Order) +
         ", \"Fwhm\": " + JsonNumber(b.Fwhm) + ", \"Breadth\": " + JsonNumber(b.Breadth) +
         ", \"InstrumentFwhm\": " + JsonNumber(b.InstrumentFwhm) +
         ", \"InstrumentBreadth\": " + JsonNumber(b.InstrumentBreadth) +
         ", \"CauchyBreadth\": " + JsonNumber(b.Corrected.Cauchy) +
         ", \"GaussBreadth\": " + JsonNumber(b.Corrected.Gauss) + "}";
  }
  j += "\n  ],\n  \"Methods\": [";
  for (std::size_t i = 0; i < r.Rows.size(); ++i) {
    const TMethodValue& v = r.Rows[i];
    j += std::string(i ? "," : "") + "\n    {\"Method\": " + JsonString(v.Method) +
         ", \"Reflection\": " + JsonString(v.Reflection) + ", \"SizeKind\": " + JsonString(v.SizeKind) +
         ", \"Size\": {\"Value\": " + Measured(v.Size) + "}, \"StrainKind\": " + JsonString(v.StrainKind) +
         ", \"Strain\": " + (v.StrainKind.empty() ? std::string("null") : "{\"Value\": " + Measured(v.Strain) + "}") +
         "}";
  }
  j += "\n  ],\n  \"WilliamsonHall\": [";
  for (std::size_t i = 0; i < r.WilliamsonHall.size(); ++i) {
    const TWilliamsonHall& w = r.WilliamsonHall[i];
    j += std::string(i ? "," : "") + "\n    {\"Direction\": " + JsonString(w.Direction) +
         ", \"Reflections\": " + Strings(w.Reflections) + ", \"Lines\": [";
    const TWilliamsonHallLine* lines[] = {&w.Lorentzian, &w.Gaussian, &w.Cauchy, &w.Gauss};
    for (std::size_t k = 0; k < 4; ++k) {
      const TWilliamsonHallLine& l = *lines[k];
      j += std::string(k ? "," : "") + "\n      {\"Kind\": " + JsonString(l.Kind) + ", \"X\": " + Numbers(l.X) +
           ", \"Y\": " + Numbers(l.Y) + ", \"Sigma\": " + Numbers(l.Sigma) +
           ", \"Intercept\": " + (l.Ok ? JsonNumber(l.Intercept) : "null") +
           ", \"Slope\": " + (l.Ok ? JsonNumber(l.Slope) : "null") +
           ", \"InterceptError\": " + JsonNumber(l.InterceptSigma) + ", \"SlopeError\": " + JsonNumber(l.SlopeSigma) +
           ", \"Residuals\": " + Numbers(l.Residuals) + "}";
    }
    j += "]}";
  }
  j += "\n  ],\n  \"WarrenAverbach\": [";
  for (std::size_t i = 0; i < r.WarrenAverbach.size(); ++i) {
    const auto& [direction, wa] = r.WarrenAverbach[i];
    std::string orders = "[";
    for (std::size_t k = 0; k < wa.Orders.size(); ++k) orders += (k ? ", " : "") + std::to_string(wa.Orders[k]);
    j += std::string(i ? "," : "") + "\n    {\"Direction\": " + JsonString(direction) + ", \"Orders\": " + orders +
         "], \"Step\": " + JsonNumber(wa.M) + ", \"SlopeSize\": " + JsonNumber(wa.SlopeSize) +
         ", \"DistributionSize\": " + JsonNumber(wa.DistributionSize) +
         ", \"MeanStrain\": " + JsonNumber(wa.MeanStrain) +
         ", \"StrainAtMeanSize\": " + JsonNumber(wa.StrainAtMeanSize) + ", \"StrainRms\": [";
    const int carried = std::min(wa.N / 4 + 1, wa.LineCount);
    for (int line = 2; line <= carried; ++line)
      j += std::string(line > 2 ? ", " : "") + "{\"L\": " + JsonNumber((line - 1) * wa.M) +
           ", \"Value\": " + JsonNumber(wa.StrainRms[static_cast<std::size_t>(line)]) + "}";
    j += "]}";
  }
  j += "\n  ],\n  \"Agreement\": [";
  for (std::size_t i = 0; i < r.Agreement.size(); ++i) {
    const TAgreement& a = r.Agreement[i];
    j += std::string(i ? "," : "") + "\n    {\"First\": " + JsonString(a.First) +
         ", \"Second\": " + JsonString(a.Second) + ", \"Reflection\": " + JsonString(a.Reflection) +
         ", \"Difference\": " + JsonNumber(a.Difference) + ", \"Allowed\": " + JsonNumber(a.Allowed) +
         ", \"Agree\": " + (a.Agree ? "true" : "false") + "}";
  }
  return j + "\n  ],\n  \"Warnings\": " + Strings(r.Notes) + "\n}\n";
}

// A temporary folder removed when the command ends.
struct TScratchFolder {
  std::string Path;
  TScratchFolder() {
    std::error_code ec;
    const auto base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    for (int i = 0; i < 1000 && Path.empty(); ++i) {
      const auto candidate = base / ("oreval-report-" + std::to_string(::getpid()) + "-" + std::to_string(i));
      if (std::filesystem::create_directory(candidate, ec)) Path = candidate.string() + "/";
    }
  }
  ~TScratchFolder() {
    std::error_code ec;
    if (!Path.empty()) std::filesystem::remove_all(Path, ec);
  }
};

}  // namespace

int RunReport(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--standard", 1},
                    {"--hkl", 1},
                    {"--k", 1},
                    {"--points", 1},
                    {"--interval", 1},
                    {"--deriv-order", 1},
                    {"--deriv-points", 1},
                    {"--out", 1},
                    {"--page", 1}},
                   {"--json", "--no-fourier", "--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kReportHelp;
    return kExitOk;
  }
  if (options.Positional().empty() || !options.Value("--standard")) {
    io.Err << kReportHelp;
    return kExitUsage;
  }
  TReportOptions settings;
  if (const auto k = options.Value("--k")) {
    const auto v = ParseNumber(*k);
    if (!v || !(*v > 0) || *v > 2) {
      io.Err << "oreval-batch: --k takes a Scherrer constant above 0 and at most 2\n";
      return kExitUsage;
    }
    settings.ScherrerK = *v;
  }
  if (!ReadChoice(options, "--points", {256, 512, 1024}, settings.Line.DataPoints, io.Err) ||
      !ReadChoice(options, "--interval", {2.5, 5, 10, 20}, settings.Line.Interval, io.Err) ||
      !ReadDerivativeOptions(options, settings.Line.DerivOrder, settings.Line.DerivPoints, io.Err))
    return kExitUsage;
  settings.Fourier = !options.Has("--no-fourier");
  std::vector<std::optional<std::array<int, 3>>> hkls;
  for (const std::string& word : options.Values("--hkl")) {
    const auto hkl = ParseMillerIndices(word);
    if (!hkl) {
      io.Err << "oreval-batch: --hkl takes three Miller indices (111, 1,1,1 or -1,1,0), not '" << word << "'\n";
      return kExitUsage;
    }
    hkls.push_back(*hkl);
  }

  const std::string standardPath = *options.Value("--standard");
  const auto standardText = ReadTextFile(standardPath);
  if (!standardText) {
    io.Err << standardPath << ": standard file cannot be read\n";
    return kExitFailure;
  }
  std::vector<TReportFit> fits;
  std::size_t nextHkl = 0;
  for (const std::string& fitFile : options.Positional()) {
    auto ws = std::make_shared<Workspace>();
    HeadlessPlatform platform(io.Err);
    if (!LoadBatchFitFile(*ws, platform, fitFile, io.Err, false)) return kExitFailure;
    TReportFit f{std::filesystem::path(fitFile).filename().string(), ws, {}};
    for (int k = 0; k < ws->Fit.PeakCount; ++k) f.Hkl.push_back(nextHkl < hkls.size() ? hkls[nextHkl++] : std::nullopt);
    fits.push_back(std::move(f));
  }
  if (nextHkl < hkls.size())
    io.Err << "oreval-batch: " << hkls.size() - nextHkl << " --hkl given beyond the fitted peaks; not used\n";

  const std::optional<std::string> outDir = options.Value("--out") ? OutputFolder(options, io.Err) : "";
  if (!outDir) return kExitFailure;
  TScratchFolder scratch;
  settings.WorkFolder = options.Value("--out") ? *outDir : scratch.Path;
  const TReport report = ComputeReport(fits, *standardText, settings);
  if (!report.Ok) {
    io.Err << "oreval-batch: " << report.Error << '\n';
    for (const std::string& w : report.Notes) io.Err << w << '\n';
    return kExitFailure;
  }
  if (options.Has("--json"))
    io.Out << ReportJson(report);
  else
    io.Out << ReportText(report);
  if (auto page = options.Value("--page")) {
    if (!WritePage([&](Surface& surface) { DrawReportPage(surface, report); }, *page, io.Err)) return kExitFailure;
  }
  return kExitOk;
}

}  // namespace oreval::batch
