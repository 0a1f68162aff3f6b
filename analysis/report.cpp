// The size-and-strain report: reflections from the fits, every method's row, Williamson–Hall per direction, the
// Fourier analyses and Warren–Averbach, and the agreement check.
#include "analysis/report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "analysis/instrument_function.h"
#include "core/numtext.h"
#include "fit/fit_problem.h"
#include "fit/param_layout.h"

namespace oreval {
namespace {

constexpr const char* kFourierVolume = "Fourier single-line <L>vol";
constexpr const char* kFourierArea = "Fourier single-line <L>area";

std::string HklText(const std::array<int, 3>& hkl) {
  const bool wide = std::any_of(hkl.begin(), hkl.end(), [](int i) { return i < 0 || i > 9; });
  std::string t;
  for (std::size_t i = 0; i < 3; ++i) t += (wide && i ? " " : "") + std::to_string(hkl[i]);
  return t;
}

// The Fourier sizes of one peak, and their σ from rerunning the analysis with each of the peak's entries moved.
struct TFourierRun {
  TSingleLineResult Result;
  double VolumeSigma = NAN, AreaSigma = NAN;
};
TFourierRun RunFourier(const Workspace& base, int peak, const std::string& standardText,
                       const std::vector<double>& covariance) {
  Workspace ws = base;
  ws.Fit.PeakFlags.fill(false);
  ws.Fit.PeakFlags[static_cast<std::size_t>(peak)] = true;
  TFourierRun run{ComputeSingleLineAnalysis(ws, standardText)};
  if (!run.Result.Ok || covariance.size() != 36) return run;
  double gv[7] = {0}, ga[7] = {0};
  bool volume = run.Result.IntegralBreadthSize.has_value(), area = run.Result.SlopeSize.has_value();
  for (int e = 1; e <= 6 && (volume || area); ++e) {
    if (!(covariance[static_cast<std::size_t>((e - 1) * 7)] > 0)) continue;
    const auto index = static_cast<std::size_t>(PeakParamIndex(peak, TPeakParam(e)));
    const float value = base.Fit.Params[index];
    const float h = 1e-4f * std::max(std::fabs(value), 1e-10f);
    Workspace up = ws, down = ws;
    up.Fit.Params[index] = value + h;
    down.Fit.Params[index] = value - h;
    const TSingleLineResult ru = ComputeSingleLineAnalysis(up, standardText);
    const TSingleLineResult rd = ComputeSingleLineAnalysis(down, standardText);
    const double step = static_cast<double>(up.Fit.Params[index]) - down.Fit.Params[index];
    if (volume && ru.IntegralBreadthSize && rd.IntegralBreadthSize)
      gv[e] = (*ru.IntegralBreadthSize - *rd.IntegralBreadthSize) / step;
    else
      volume = false;
    if (area && ru.SlopeSize && rd.SlopeSize)
      ga[e] = (*ru.SlopeSize - *rd.SlopeSize) / step;
    else
      area = false;
  }
  const auto quadratic = [&](const double* g) {
    double v = 0;
    for (std::size_t r = 1; r <= 6; ++r)
      for (std::size_t c = 1; c <= 6; ++c) v += g[r] * g[c] * covariance[(r - 1) * 6 + (c - 1)];
    return v >= 0 ? std::sqrt(v) : NAN;
  };
  if (volume) run.VolumeSigma = quadratic(gv);
  if (area) run.AreaSigma = quadratic(ga);
  return run;
}

TMeasured FromOptional(std::optional<double> v, double sigma, const std::string& reason) {
  TMeasured m;
  if (v) {
    m.Value = v;
    m.Sigma = sigma;
  } else {
    m.Reason = reason;
  }
  return m;
}

TMethodValue Row(std::string method, std::string reflection, std::string sizeKind, TMeasured size,
                 std::string strainKind, TMeasured strain) {
  TMethodValue v;
  v.Method = std::move(method);
  v.Reflection = std::move(reflection);
  v.SizeKind = std::move(sizeKind);
  v.Size = std::move(size);
  v.StrainKind = std::move(strainKind);
  v.Strain = std::move(strain);
  return v;
}

const TMethodValue* FindRow(const std::vector<TMethodValue>& rows, const std::string& method,
                            const std::vector<std::string>& scopes) {
  for (const std::string& scope : scopes)
    for (const TMethodValue& v : rows)
      if (v.Method == method && v.Reflection == scope && v.Size.Value) return &v;
  return nullptr;
}

}  // namespace

std::vector<double> PeakCovarianceOf(const Workspace& ws, int peak) {
  const TFitModel& fit = ws.Fit;
  const int peaks = std::clamp<int>(fit.PeakCount, 0, kMaxPeaks);
  const auto n = static_cast<std::size_t>(ParamCount(peaks)) + 1;
  if (peak < 0 || peak >= peaks || fit.Results.Covariance.size() != n * n || fit.Results.CovarianceParams.size() != n ||
      !std::equal(fit.Results.CovarianceParams.begin() + 1, fit.Results.CovarianceParams.end(), fit.Params.begin() + 1))
    return {};
  std::vector<double> c(36);
  for (int r = 1; r <= 6; ++r)
    for (int col = 1; col <= 6; ++col)
      c[static_cast<std::size_t>((r - 1) * 6 + (col - 1))] =
          fit.Results.Covariance[static_cast<std::size_t>(PeakParamIndex(peak, TPeakParam(r))) * n +
                                 static_cast<std::size_t>(PeakParamIndex(peak, TPeakParam(col)))];
  return c;
}

TReflection ReflectionOf(const Workspace& ws, int peak, const TStandardLine& instrument, std::string name) {
  TReflection r;
  r.Name = std::move(name);
  for (int e = 1; e <= 6; ++e)
    r.Params[static_cast<std::size_t>(e)] =
        ws.Fit.Params[static_cast<std::size_t>(PeakParamIndex(peak, TPeakParam(e)))];
  r.Covariance = PeakCovarianceOf(ws, peak);
  r.Instrument = instrument;
  r.Lambda = ws.Scan.LambdaMean;
  return r;
}

std::optional<std::array<int, 3>> ParseMillerIndices(const std::string& text) {
  std::vector<int> values;
  const bool separated = text.find_first_of(", ") != std::string::npos;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ',' || text[at] == ' ') {
      ++at;
      continue;
    }
    int sign = 1;
    if (text[at] == '-') {
      sign = -1;
      if (++at >= text.size()) return std::nullopt;
    }
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    int v = 0;
    // Without separators every digit is one index ("111"); with them an index may have several digits.
    do {
      v = v * 10 + (text[at] - '0');
      ++at;
    } while (separated && at < text.size() && text[at] >= '0' && text[at] <= '9' && v < 1000);
    values.push_back(sign * v);
  }
  if (values.size() != 3) return std::nullopt;
  return std::array<int, 3>{values[0], values[1], values[2]};
}

TReport ComputeReport(const std::vector<TReportFit>& fits, const std::string& standardText,
                      const TReportOptions& options) {
  TReport report;
  std::vector<TReflection> reflections;
  // Per direction: (order, coefficient file), the step file, the wavelength.
  struct TOrders {
    std::vector<std::pair<int, std::string>> Files;
    std::string StepFile;
    double Lambda = 0;
  };
  std::map<std::string, TOrders> orders;
  for (const TReportFit& f : fits) {
    const Workspace& ws = *f.Fit;
    if (const std::string w = FitNotConvergedWarning(ws.Fit.Results.Ending, ws.Fit.Results.TotalIterations); !w.empty())
      report.Notes.push_back(f.Name + ": " + w);
    if (ws.Fit.PeakCount > 0 && PeakCovarianceOf(ws, 0).empty())
      report.Notes.push_back(f.Name +
                             ": the fit's covariance is not known (a fit file from before it was kept, or peaks "
                             "changed since the fit): the uncertainties are not available.");
    for (int k = 0; k < ws.Fit.PeakCount && k < kMaxPeaks; ++k) {
      const auto hkl = static_cast<std::size_t>(k) < f.Hkl.size() ? f.Hkl[static_cast<std::size_t>(k)] : std::nullopt;
      const std::string name = hkl ? HklText(*hkl) : CFormat("%s peak %d", f.Name.c_str(), k + 1);
      const double angle = ws.Fit.Params[static_cast<std::size_t>(PeakParamIndex(k, TPeakParam::Position))];
      const auto choice = ChooseInstrumentShape(standardText, angle);
      if (!choice) {
        report.Notes.push_back(
            CFormat("%s (%.3f°): the standard file has neither an instrument model nor an entry for it; left out.",
                    name.c_str(), angle));
        continue;
      }
      for (const std::string& w : choice->Notes) report.Notes.push_back(name + ": " + w);
      if (!choice->FromModel && !choice->Choice.Interpolated() && choice->Choice.Distance > kStandardFarAway)
        report.Notes.push_back(
            CFormat("%s: the nearest standard line is %.1f° away; the instrument's shape there "
                    "is a guess.",
                    name.c_str(), choice->Choice.Distance));
      TReportReflection rr;
      rr.Input = ReflectionOf(ws, k, choice->Choice.Line, name);
      rr.Input.Hkl = hkl;
      rr.Breadths = BreadthsOf(rr.Input);
      if (hkl) rr.Order = std::gcd(std::gcd(std::abs((*hkl)[0]), std::abs((*hkl)[1])), std::abs((*hkl)[2]));
      for (TMethodValue& v : SingleReflectionMethods(rr.Input, options.ScherrerK)) report.Rows.push_back(v);
      if (options.Fourier) {
        Workspace line = ws;
        line.LineAnalysis = options.Line;
        line.LineAnalysis.ReflectionOrder = rr.Order > 0 ? rr.Order : 1;
        const std::string direction = hkl ? DirectionOf(*hkl) : "";
        // One stem per direction keeps the orders of a direction together and apart from the others.
        if (hkl) line.Scan.Stem = "report" + direction.substr(1, direction.size() - 2);
        TFourierRun run = RunFourier(line, k, standardText, rr.Input.Covariance);
        const std::string reason =
            run.Result.Ok ? "not available: see the Fourier analysis's warnings" : "not available: " + run.Result.Error;
        report.Rows.push_back(Row(kFourierVolume, name, "volume-weighted",
                                  FromOptional(run.Result.IntegralBreadthSize, run.VolumeSigma, reason), "", {}));
        report.Rows.push_back(Row(kFourierArea, name, "area-weighted",
                                  FromOptional(run.Result.SlopeSize, run.AreaSigma, reason), "", {}));
        for (const std::string& w : run.Result.Notes) report.Notes.push_back(name + " (Fourier): " + w);
        if (run.Result.Ok && hkl && rr.Order >= 1 && rr.Order <= kMaxOrders && !options.WorkFolder.empty() &&
            WriteSingleLineFiles(line, run.Result, options.WorkFolder)) {
          TOrders& o = orders[direction];
          o.Files.emplace_back(rr.Order, run.Result.Files[1]);
          o.StepFile = run.Result.Files[2];
          o.Lambda = line.Scan.LambdaMean;
        }
        rr.Fourier = std::move(run.Result);
      }
      reflections.push_back(rr.Input);
      report.Reflections.push_back(std::move(rr));
    }
  }
  if (report.Reflections.empty()) {
    report.Error = "No fitted peak could be analysed.";
    return report;
  }

  report.WilliamsonHall = WilliamsonHallAnalyses(reflections);
  for (const TWilliamsonHall& wh : report.WilliamsonHall) {
    for (const TMethodValue& v : wh.Values) report.Rows.push_back(v);
    for (const std::string& w : wh.Notes) report.Notes.push_back(w);
  }

  for (auto& [direction, o] : orders) {
    std::sort(o.Files.begin(), o.Files.end());
    o.Files.erase(
        std::unique(o.Files.begin(), o.Files.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        o.Files.end());
    if (o.Files.size() < 2) continue;
    TMultipleLineInputs inputs;
    inputs.Orders = o.Files;
    inputs.StepFile = o.StepFile;
    inputs.DerivOrder = options.Line.DerivOrder;
    inputs.DerivPoints = options.Line.DerivPoints;
    inputs.Wavelength = o.Lambda;
    TMultipleLineResult wa = ComputeMultipleLineAnalysis(inputs);
    const std::string reason = wa.Ok ? "not available: see the Warren-Averbach notes" : "not available: " + wa.Error;
    report.Rows.push_back(Row("Warren-Averbach (slope)", direction, "area-weighted",
                              FromOptional(wa.SlopeSize, NAN, reason), "rms at <L>area",
                              FromOptional(wa.StrainAtMeanSize, NAN, reason)));
    report.Rows.push_back(Row("Warren-Averbach (distribution)", direction, "area-weighted",
                              FromOptional(wa.DistributionSize, NAN, reason), "mean rms",
                              FromOptional(wa.MeanStrain, NAN, reason)));
    for (const std::string& n : wa.Notes) report.Notes.push_back(direction + " (Warren-Averbach): " + n);
    report.WarrenAverbach.emplace_back(direction, std::move(wa));
  }

  // Agreement: each pair of the bias table, per reflection (a method over reflections stands for each of them).
  for (const TReportReflection& rr : report.Reflections) {
    std::vector<std::string> scopes{rr.Input.Name};
    if (rr.Input.Hkl) scopes.push_back(DirectionOf(*rr.Input.Hkl));
    scopes.push_back("all");
    for (const TMethodBias& bias : kMethodBiases) {
      std::string first = bias.First;
      if (first.rfind("Scherrer", 0) == 0) first = CFormat("Scherrer (integral breadth, K = %g)", options.ScherrerK);
      if (first.rfind("Scherrer", 0) == 0 && options.ScherrerK != 1) continue;  // K ≠ 1 is not ⟨L⟩vol
      const TMethodValue* a = FindRow(report.Rows, first, scopes);
      const TMethodValue* b = FindRow(report.Rows, bias.Second, scopes);
      if (!a || !b || (a->Reflection != rr.Input.Name && b->Reflection != rr.Input.Name)) continue;
      TAgreement g;
      g.First = a->Method;
      g.Second = b->Method;
      g.Reflection = rr.Input.Name;
      const double va = *a->Size.Value, vb = *b->Size.Value;
      const auto known = [](double s) { return std::isfinite(s) ? s : 0.0; };
      g.Difference = std::fabs(va - vb);
      g.Allowed = std::hypot(known(a->Size.Sigma), known(b->Size.Sigma)) + bias.Fraction * (va + vb) / 2;
      g.Agree = g.Difference <= g.Allowed;
      g.Text =
          CFormat("%s: %s %.1f Å and %s %.1f Å %s (difference %.1f Å, allowed %.1f Å)", g.Reflection.c_str(),
                  g.First.c_str(), va, g.Second.c_str(), vb, g.Agree ? "agree" : "DISAGREE", g.Difference, g.Allowed);
      report.Agreement.push_back(g);
    }
  }
  report.Ok = true;
  return report;
}

}  // namespace oreval
