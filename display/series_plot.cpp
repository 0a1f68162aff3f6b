// Series plot: plain panels with a linear scale each, drawn on any Surface (SVG here, PNG through the page export).
#include "display/series_plot.h"

#include <algorithm>
#include <cmath>

#include "core/numtext.h"
#include "fit/fit_problem.h"

namespace oreval {
namespace {

struct TParameter {
  const char* Name;
  const char* Label;
};

// The columns of oreval.dat, then χ².
constexpr TParameter kParameters[] = {
    {"position", "Position (°2θ)"},
    {"fwhm", "FWHM (°2θ)"},
    {"breadth", "Integral breadth (°2θ)"},
    {"intensity", "Intensity max."},
    {"area", "Area"},
    {"whm-left", "Half width left (°2θ)"},
    {"whm-right", "Half width right (°2θ)"},
    {"beta-left", "Breadth left (°2θ)"},
    {"beta-right", "Breadth right (°2θ)"},
    {"expo-left", "Exponent left"},
    {"expo-right", "Exponent right"},
    {"reliability", "Reliability (%)"},
    {"chisq", "χ²"},
};

constexpr TColor kPeakColors[] = {{0, 70, 170}, {190, 30, 30}, {20, 130, 40}, {150, 60, 170}, {200, 120, 0}};

constexpr double kPageWidth = 1920, kPanelHeight = 560, kLeft = 230, kRight = 60, kTop = 50, kBottom = 110;

struct TRange {
  double Low = 0, High = 1;
};

TRange RangeOf(const std::vector<double>& values, const std::vector<double>* sigma) {
  double low = INFINITY, high = -INFINITY;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) continue;
    const double s = sigma && std::isfinite((*sigma)[i]) ? (*sigma)[i] : 0;
    low = std::min(low, values[i] - s);
    high = std::max(high, values[i] + s);
  }
  if (!std::isfinite(low)) return {};
  if (high - low <= 1e-12 * std::max(1.0, std::fabs(high))) {
    const double pad = std::max(1e-9, std::fabs(high) * 1e-3);
    return {low - pad, high + pad};
  }
  const double pad = 0.05 * (high - low);
  return {low - pad, high + pad};
}

// A round step giving about five ticks.
double TickStep(const TRange& r) {
  const double raw = (r.High - r.Low) / 5;
  const double unit = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * unit) return m * unit;
  return 10 * unit;
}

}  // namespace

std::optional<int> PlotParameter(const std::string& name) {
  for (std::size_t i = 0; i < std::size(kParameters); ++i)
    if (name == kParameters[i].Name) return static_cast<int>(i);
  return std::nullopt;
}

std::string PlotParameterNames() {
  std::string names;
  for (const TParameter& p : kParameters) names += (names.empty() ? "" : ", ") + std::string(p.Name);
  return names;
}

std::pair<double, double> PlotValue(const Workspace& ws, int parameter, int peak, double chisq) {
  const TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(peak)];
  const TPeakUncertainty u = PeakUncertaintyOf(ws, peak);
  const std::pair<double, double> values[] = {
      {p.Position, u.Position},
      {p.Fwhm, u.Fwhm},
      {p.IntBreadth, u.IntBreadth},
      {p.Intensity, u.Intensity},
      {p.Area, u.Area},
      {p.WhmLeft, u.WhmLeft},
      {p.WhmRight, u.WhmRight},
      {p.BetaLeft, NAN},
      {p.BetaRight, NAN},
      {p.ExpoLeft, u.ExpoLeft},
      {p.ExpoRight, u.ExpoRight},
      {ws.Fit.Results.Reliability, NAN},
      {chisq, NAN},
  };
  return values[parameter];
}

void DrawSeriesPlot(Surface& surface, const std::vector<int>& parameters, const std::vector<TPlotCurve>& curves,
                    const std::string& xLabel) {
  const double pageHeight = kPanelHeight * static_cast<double>(std::max<std::size_t>(1, parameters.size()));
  surface.SetPageMapping(kPageWidth, pageHeight, true);
  surface.FillRectangle(0, 0, kPageWidth, pageHeight, {255, 255, 255});
  std::vector<double> allX;
  for (const TPlotCurve& c : curves) allX.insert(allX.end(), c.X.begin(), c.X.end());
  const TRange xr = RangeOf(allX, nullptr);
  const TFont font{26};
  const TPen axisPen{{0, 0, 0}, 2};
  for (std::size_t panel = 0; panel < parameters.size(); ++panel) {
    const double top = kPanelHeight * static_cast<double>(panel) + kTop;
    const double bottom = kPanelHeight * static_cast<double>(panel + 1) - kBottom;
    const double left = kLeft, right = kPageWidth - kRight;
    std::vector<double> ys, ss;
    for (const TPlotCurve& c : curves)
      if (c.Parameter == parameters[panel]) {
        ys.insert(ys.end(), c.Y.begin(), c.Y.end());
        ss.insert(ss.end(), c.Sigma.begin(), c.Sigma.end());
      }
    const TRange yr = RangeOf(ys, &ss);
    const auto px = [&](double x) { return left + (x - xr.Low) / (xr.High - xr.Low) * (right - left); };
    const auto py = [&](double y) { return bottom - (y - yr.Low) / (yr.High - yr.Low) * (bottom - top); };
    surface.SetPen(axisPen);
    surface.Rectangle(left, top, right, bottom);
    const TPen gridPen{{200, 200, 200}, 1, TPenStyle::Dot};
    for (const auto& [range, vertical] : {std::pair{xr, true}, std::pair{yr, false}}) {
      const double step = TickStep(range);
      for (double t = std::ceil(range.Low / step) * step; t <= range.High; t += step) {
        const std::string label = CFormat("%g", std::fabs(t) < step * 1e-6 ? 0.0 : t);
        surface.SetPen(gridPen);
        if (vertical) {
          surface.Line(px(t), top, px(t), bottom);
          surface.Text(px(t), bottom + 8, label, font, THAlign::Center, TVAlign::Top, {0, 0, 0});
        } else {
          surface.Line(left, py(t), right, py(t));
          surface.Text(left - 10, py(t), label, font, THAlign::Right, TVAlign::Baseline, {0, 0, 0});
        }
      }
    }
    surface.Text(left, top - 12, kParameters[parameters[panel]].Label, TFont{30, 700}, THAlign::Left, TVAlign::Bottom,
                 {0, 0, 0});
    surface.Text((left + right) / 2, bottom + 50, xLabel, font, THAlign::Center, TVAlign::Top, {0, 0, 0});
    surface.Save();
    surface.SetClip(left, top, right, bottom);
    for (const TPlotCurve& c : curves) {
      if (c.Parameter != parameters[panel]) continue;
      const TColor color = kPeakColors[static_cast<std::size_t>(c.Peak) % std::size(kPeakColors)];
      surface.SetPen({color, 1});
      std::vector<TPoint> line;
      for (std::size_t i = 0; i < c.X.size(); ++i) {
        if (!std::isfinite(c.Y[i]) || !std::isfinite(c.X[i])) continue;
        line.push_back({px(c.X[i]), py(c.Y[i])});
        if (std::isfinite(c.Sigma[i]) && c.Sigma[i] > 0)
          surface.Line(px(c.X[i]), py(c.Y[i] - c.Sigma[i]), px(c.X[i]), py(c.Y[i] + c.Sigma[i]));
      }
      surface.SetPen({color, 2});
      if (line.size() > 1) surface.Polyline(line);
      for (const TPoint& p : line) surface.Rectangle(p.X - 2, p.Y - 2, p.X + 2, p.Y + 2);
    }
    surface.Restore();
    surface.ClearClip();
    if (curves.size() > 1 && std::count_if(curves.begin(), curves.end(),
                                           [&](const TPlotCurve& c) { return c.Parameter == parameters[panel]; }) > 1)
      for (const TPlotCurve& c : curves)
        if (c.Parameter == parameters[panel])
          surface.Text(right - 10, top + 36 * (c.Peak + 1), "peak " + std::to_string(c.Peak + 1), font, THAlign::Right,
                       TVAlign::Baseline, kPeakColors[static_cast<std::size_t>(c.Peak) % std::size(kPeakColors)]);
  }
}

}  // namespace oreval
