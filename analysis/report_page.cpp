// The report page and text, drawn from the report record.
#include "analysis/report_page.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/numtext.h"
#include "display/page.h"
#include "fit/fit_problem.h"

namespace oreval {
namespace {

constexpr TColor kBlack{0, 0, 0};
constexpr TColor kBlue{0, 0, 255};
constexpr TColor kRed{255, 0, 0};
constexpr TColor kGreen{0, 130, 0};
constexpr TColor kGrey{120, 120, 120};
constexpr TColor kCurveColors[] = {{0, 0, 255}, {255, 0, 0}, {0, 150, 0}, {155, 155, 0}, {0, 155, 255}, {150, 0, 150}};

constexpr double kTableTop = 70, kRowStep = 30;
constexpr int kTableRows = 21;
constexpr double kAgreementTop = 760, kAgreementStep = 28;
constexpr int kAgreementRows = 5;
constexpr double kPlotTop = 950, kPlotBottom = 1270;
constexpr double kWarningTop = 1330, kWarningStep = 28;
constexpr int kWarningRows = 4;
constexpr double kCellHeight = 20;

void Write(Surface& s, double x, double y, const std::string& text, TColor color, double height = 24,
           int weight = 400) {
  s.Text(x, y, text, PlainFont(height, weight), THAlign::Left, TVAlign::Top, color);
}

struct TPanel {
  double X0, X1;  // page coordinates of the plot area
  double XMin, XMax, YMin, YMax;
  double X(double v) const { return X0 + (v - XMin) / (XMax - XMin) * (X1 - X0); }
  double Y(double v) const { return kPlotBottom - (v - YMin) / (YMax - YMin) * (kPlotBottom - kPlotTop); }
};

// Data limits with a margin; a flat or empty range gets a unit span.
void Limits(const std::vector<double>& v, double& lo, double& hi, bool fromZero) {
  lo = fromZero ? 0 : HUGE_VAL;
  hi = -HUGE_VAL;
  for (double x : v)
    if (std::isfinite(x)) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  if (!(hi > lo)) {
    hi = (std::isfinite(hi) ? hi : 0) + 1;
    lo = std::isfinite(lo) && lo < hi ? lo : hi - 1;
  }
  const double margin = 0.08 * (hi - lo);
  hi += margin;
  if (!fromZero) lo -= margin;
}

void Frame(Surface& s, const TPanel& p, const std::string& title, const std::string& xLabel, const std::string& xLow,
           const std::string& xHigh, const std::string& yHigh) {
  s.SetPen({kBlack, 1, TPenStyle::Solid});
  s.Rectangle(p.X0, kPlotTop, p.X1, kPlotBottom);
  Write(s, p.X0, kPlotTop - 34, title, kBlack, 24, 700);
  s.Text(p.X0, kPlotBottom + 4, xLow, PlainFont(20), THAlign::Left, TVAlign::Top, kGrey);
  s.Text(p.X1, kPlotBottom + 4, xHigh, PlainFont(20), THAlign::Right, TVAlign::Top, kGrey);
  s.Text((p.X0 + p.X1) / 2, kPlotBottom + 4, xLabel, PlainFont(20), THAlign::Center, TVAlign::Top, kGrey);
  Write(s, p.X0 + 6, kPlotTop + 4, yHigh, kGrey, 20);
}

void Curve(Surface& s, const TPanel& p, const std::vector<std::pair<double, double>>& xy, TColor color) {
  std::vector<TPoint> points;
  for (const auto& [x, y] : xy)
    if (std::isfinite(x) && std::isfinite(y)) points.push_back({p.X(x), p.Y(std::clamp(y, p.YMin, p.YMax))});
  s.SetPen({color, 2, TPenStyle::Solid});
  if (points.size() >= 2) s.Polyline(points);
}

// Williamson–Hall over all reflections: the Lorentzian β* and the Voigt Cauchy βC* against s₀, points and lines.
void WilliamsonHallPlot(Surface& s, const TReport& r, double x0, double x1) {
  if (r.WilliamsonHall.empty()) return;
  const TWilliamsonHall& wh = r.WilliamsonHall.front();
  std::vector<double> xs = wh.Lorentzian.X, ys = wh.Lorentzian.Y;
  ys.insert(ys.end(), wh.Cauchy.Y.begin(), wh.Cauchy.Y.end());
  TPanel p{x0, x1, 0, 1, 0, 1};
  Limits(xs, p.XMin, p.XMax, true);
  Limits(ys, p.YMin, p.YMax, true);
  Frame(s, p, "Williamson-Hall: beta* against s0", "s0 (1/A)", "0", CFormat("%.3g", p.XMax),
        CFormat("beta* %.3g 1/A", p.YMax));
  const struct {
    const TWilliamsonHallLine* Line;
    TColor Color;
    const char* Name;
  } lines[] = {{&wh.Lorentzian, kBlue, "Lorentzian"}, {&wh.Cauchy, kRed, "Voigt, Cauchy part"}};
  double legend = kPlotTop + 30;
  for (const auto& l : lines) {
    s.SetPen({l.Color, 2, TPenStyle::Solid});
    for (std::size_t i = 0; i < l.Line->X.size(); ++i) {
      const double x = p.X(l.Line->X[i]), y = p.Y(std::clamp(l.Line->Y[i], p.YMin, p.YMax));
      s.Ellipse(x - 6, y - 6, x + 6, y + 6);
    }
    if (l.Line->Ok)
      Curve(s, p, {{p.XMin, l.Line->Intercept}, {p.XMax, l.Line->Intercept + l.Line->Slope * p.XMax}}, l.Color);
    Write(s, p.X0 + 6, legend, l.Name, l.Color, 20);
    legend += 26;
  }
}

// A(L) of each reflection's Fourier analysis and the Warren–Averbach size coefficients.
void CoefficientPlot(Surface& s, const TReport& r, double x0, double x1) {
  TPanel p{x0, x1, 0, 1, 0, 1};
  double last = 0;
  for (const TReportReflection& x : r.Reflections)
    if (x.Fourier && x.Fourier->Ok) last = std::max(last, x.Fourier->M * (x.Fourier->N / 4));
  p.XMax = last > 0 ? last : 1;
  p.YMax = 1.05;
  Frame(s, p, "A(L)", "L (A)", "0", CFormat("%.0f", p.XMax), "1");
  std::size_t color = 0;
  double legend = kPlotTop + 30;
  for (const TReportReflection& x : r.Reflections) {
    if (!x.Fourier || !x.Fourier->Ok) continue;
    std::vector<std::pair<double, double>> xy;
    for (int k = 1; k <= x.Fourier->N / 4 + 1; ++k)
      xy.emplace_back((k - 1) * x.Fourier->M, x.Fourier->Coefficients[static_cast<std::size_t>(k)]);
    const TColor c = kCurveColors[color++ % std::size(kCurveColors)];
    Curve(s, p, xy, c);
    s.Text(p.X1 - 6, legend, x.Input.Name, PlainFont(20), THAlign::Right, TVAlign::Top, c);
    legend += 26;
  }
  for (const auto& [direction, wa] : r.WarrenAverbach) {
    if (!wa.Ok) continue;
    std::vector<std::pair<double, double>> xy;
    const int carried = std::min(wa.N / 4 + 1, wa.LineCount);
    for (int line = 1; line <= carried; ++line)
      xy.emplace_back((line - 1) * wa.M, wa.SizeCoefficients[static_cast<std::size_t>(line)]);
    Curve(s, p, xy, kBlack);
    s.Text(p.X1 - 6, legend, "A_S " + direction, PlainFont(20), THAlign::Right, TVAlign::Top, kBlack);
    legend += 26;
  }
}

// ⟨ε²(L)⟩^½ of each Warren–Averbach analysis.
void StrainPlot(Surface& s, const TReport& r, double x0, double x1) {
  TPanel p{x0, x1, 0, 1, 0, 1};
  std::vector<double> ls, es;
  for (const auto& [direction, wa] : r.WarrenAverbach)
    for (int line = 2; line <= std::min(wa.N / 4 + 1, wa.LineCount); ++line)
      if (const auto e = wa.StrainRms[static_cast<std::size_t>(line)]) {
        ls.push_back((line - 1) * wa.M);
        es.push_back(*e);
      }
  Limits(ls, p.XMin, p.XMax, true);
  Limits(es, p.YMin, p.YMax, true);
  Frame(s, p, "rms strain <e^2(L)>^1/2", "L (A)", "0", CFormat("%.0f", p.XMax), CFormat("%.3g", p.YMax));
  if (r.WarrenAverbach.empty()) {
    Write(s, p.X0 + 20, (kPlotTop + kPlotBottom) / 2, "not available: no two orders of one direction", kRed, 22);
    return;
  }
  std::size_t color = 0;
  for (const auto& [direction, wa] : r.WarrenAverbach) {
    std::vector<std::pair<double, double>> xy;
    for (int line = 2; line <= std::min(wa.N / 4 + 1, wa.LineCount); ++line)
      if (const auto e = wa.StrainRms[static_cast<std::size_t>(line)]) xy.emplace_back((line - 1) * wa.M, *e);
    Curve(s, p, xy, kCurveColors[color++ % std::size(kCurveColors)]);
  }
}

// text cut to at most width bytes on a character boundary, with an ellipsis when cut.
std::string Cut(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  while (width > 0 && (static_cast<unsigned char>(text[width]) & 0xC0) == 0x80) --width;
  return text.substr(0, width) + "…";
}

// As many lines as there are rows, each cut to what the page's width holds; the last row says how many more
// the text and JSON report hold.
std::vector<std::string> Fitted(const std::vector<std::string>& lines, int rows) {
  constexpr std::size_t kWidth = 150;
  std::vector<std::string> shown;
  for (const std::string& l : lines) {
    if (static_cast<int>(shown.size()) == rows) {
      shown.back() = CFormat("… %zu more in the text and JSON report", lines.size() - shown.size() + 1);
      break;
    }
    shown.push_back(Cut(l, kWidth));
  }
  return shown;
}

}  // namespace

std::string MeasuredText(const TMeasured& m, bool strain) {
  if (!m.Value) return m.Reason.empty() ? "not available" : m.Reason;
  // Strains span decades (and may be 0): two significant digits in exponent form where fixed notation is long.
  const std::string value = strain ? CFormat("%.3g", *m.Value) : CFormat("%.1f", *m.Value);
  const std::string sigma = strain && m.Sigma < 1e-4 ? CFormat("%.2g", m.Sigma) : UncertaintyText(m.Sigma);
  return value + (std::isfinite(m.Sigma) ? " ± " + sigma : " ± not available");
}

void DrawReportPage(Surface& s, const TReport& r) {
  s.Save();
  s.SetPageMapping(kReportPageWidth, kReportPageHeight, true);
  Write(s, 30, 20, "Size and strain by every method", kBlack, 30, 700);
  if (!r.Ok) {
    Write(s, 30, kTableTop + 20, r.Error, kRed, 28);
    s.Restore();
    return;
  }
  // The cells, cut to what a column may hold; the columns are as wide as their widest cell on this surface.
  const std::size_t shown = std::min<std::size_t>(r.Rows.size(), kTableRows);
  std::vector<std::array<std::string, 6>> cells{
      {"Method", "Reflection", "Size kind", "Size (A) ± sigma", "Strain kind", "Strain ± sigma"}};
  for (std::size_t i = 0; i < shown; ++i) {
    const TMethodValue& v = r.Rows[i];
    cells.push_back({Cut(v.Method, 34), Cut(v.Reflection, 12), v.SizeKind, Cut(MeasuredText(v.Size, false), 24),
                     Cut(v.StrainKind, 26), v.StrainKind.empty() ? "" : Cut(MeasuredText(v.Strain, true), 24)});
  }
  double left[6];
  double x = 30;
  for (std::size_t c = 0; c < 6; ++c) {
    left[c] = x;
    double width = 0;
    for (std::size_t i = 0; i < cells.size(); ++i)
      width = std::max(width, s.TextWidth(cells[i][c], PlainFont(kCellHeight, i == 0 ? 700 : 400)));
    x += width + 16;
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const double y = kTableTop + kRowStep * static_cast<double>(i);
    for (std::size_t c = 0; c < 6; ++c) {
      const bool missing = i > 0 && (c == 3 || c == 5) && cells[i][c].rfind("not available", 0) == 0;
      Write(s, left[c], y, cells[i][c], i == 0 ? kBlack : missing ? kRed : kBlue, kCellHeight, i == 0 ? 700 : 400);
    }
  }
  if (r.Rows.size() > shown)
    Write(s, 30, kTableTop + kRowStep * (kTableRows + 1),
          CFormat("… %zu further rows in the text and JSON report", r.Rows.size() - shown), kGrey, 22);

  // The disagreements first: they are what the reader must see when not every line fits.
  std::vector<std::string> agreement;
  for (const bool agree : {false, true})
    for (const TAgreement& a : r.Agreement)
      if (a.Agree == agree) agreement.push_back(a.Text);
  Write(s, 30, kAgreementTop - 30, "Agreement of the volume-weighted sizes", kBlack, 24, 700);
  const auto agreed =
      Fitted(agreement.empty() ? std::vector<std::string>{"no two methods to compare"} : agreement, kAgreementRows);
  for (std::size_t i = 0; i < agreed.size(); ++i)
    Write(s, 30, kAgreementTop + kAgreementStep * static_cast<double>(i), agreed[i],
          agreed[i].find("DISAGREE") != std::string::npos ? kRed : kGreen, 21);

  WilliamsonHallPlot(s, r, 60, 620);
  CoefficientPlot(s, r, 680, 1240);
  StrainPlot(s, r, 1300, 1860);

  const auto warnings = Fitted(r.Notes, kWarningRows);
  for (std::size_t i = 0; i < warnings.size(); ++i)
    Write(s, 30, kWarningTop + kWarningStep * static_cast<double>(i), warnings[i], kRed, 20);
  s.Restore();
}

std::string ReportText(const TReport& r) {
  std::string t;
  for (const TMethodValue& v : r.Rows) {
    t += CFormat("%-36s %-14s %-16s %s", v.Method.c_str(), v.Reflection.c_str(), v.SizeKind.c_str(),
                 MeasuredText(v.Size, false).c_str());
    if (!v.StrainKind.empty()) t += "  |  " + v.StrainKind + ": " + MeasuredText(v.Strain, true);
    t += '\n';
  }
  for (const TWilliamsonHall& wh : r.WilliamsonHall) {
    const std::string scope = wh.Direction.empty() ? "all reflections" : wh.Direction;
    for (const TWilliamsonHallLine* l : {&wh.Lorentzian, &wh.Gaussian, &wh.Cauchy, &wh.Gauss}) {
      if (!l->Ok) continue;
      t += CFormat("Williamson-Hall %s, %s: intercept %.6g, slope %.6g, residuals", l->Kind.c_str(), scope.c_str(),
                   l->Intercept, l->Slope);
      for (double res : l->Residuals) t += CFormat(" %.3g", res);
      t += '\n';
    }
  }
  for (const TAgreement& a : r.Agreement) t += a.Text + '\n';
  for (const std::string& w : r.Notes) t += w + '\n';
  return t;
}

}  // namespace oreval
