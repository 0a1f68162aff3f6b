// The pages of the single-line and the multiple-line analysis windows, drawn from their result records.
#include "analysis/analysis_pages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numtext.h"
#include "display/page.h"

namespace oreval {
namespace {

constexpr TColor kBlack{0, 0, 0};
constexpr TColor kDarkGrey{50, 50, 55};
constexpr TColor kRed{255, 0, 0};
constexpr TColor kBlue{0, 0, 255};
constexpr TColor kOlive{155, 155, 0};
constexpr TColor kAzure{0, 155, 255};
constexpr TColor kLightGrey{200, 200, 200};

constexpr TPen kDefaultPen{kBlack, 0, TPenStyle::Solid};

// The page frame and the three panels: every curve is cut at its panel, on every output.
constexpr TPageRect kPageFrame{0, 0, 1917, 1350};
constexpr TPageRect kPanel1{30, 60, 630, 480};    // profiles; Warren–Averbach lines
constexpr TPageRect kPanel2{30, 510, 630, 930};   // coefficients A(L)
constexpr TPageRect kPanel3{660, 60, 1890, 930};  // size distributions

constexpr double kTextHeight = 33;
constexpr double kLabelHeight = 27;
constexpr double kLineStep = 45;

// Lines the result record adds (warnings, notes) go below the page frame, where nothing else is drawn.
constexpr double kExtraTop = 1356;
constexpr double kExtraStep = 27;
// The smallest text of the page (8 pt on a landscape sheet: a unit is about 0.14 mm there); a longer text wraps.
constexpr double kSmallestText = 22;
// Where texts must end: the page frame's right edge, or the right column for a text on a line it shares.
constexpr double kPageRight = 1897;
constexpr double kRightColumn = 1200;
constexpr double kColumnGap = 30;

// Coordinates from real values are truncated toward zero; far-off values are pinned so no device sees them.
double Coord(double v) {
  if (!std::isfinite(v)) return v > 0 ? 1e6 : -1e6;
  return std::trunc(std::clamp(v, -1e6, 1e6));
}

TPoint At(double x, double y) { return {Coord(x), Coord(y)}; }

class PageWriter {
 public:
  explicit PageWriter(Surface& surface) : Surface_(surface) {}

  void Text(double x, double y, const std::string& text, TColor color) {
    Surface_.Text(x, y, text, PlainFont(kTextHeight), THAlign::Left, TVAlign::Top, color);
  }
  // A result text in its slot of one line step: shrunk to end before right, down to the smallest size, and
  // beyond that wrapped at blanks onto a second line of that size (cut with "…" if even that is too short).
  void FittedText(double x, double y, const std::string& text, double right, TColor color) {
    const double room = right - x;
    const double width = Surface_.TextWidth(text, PlainFont(kTextHeight));
    if (width <= room) return Text(x, y, text, color);
    const double height = kTextHeight * room / width;
    if (height >= kSmallestText) {
      Surface_.Text(x, y, text, PlainFont(height), THAlign::Left, TVAlign::Top, color);
      return;
    }
    const std::vector<std::string> lines = WrapWords(text, PlainFont(kSmallestText), room, 2);
    for (std::size_t i = 0; i < lines.size(); ++i)
      Surface_.Text(x, y + kSmallestText * static_cast<double>(i), lines[i], PlainFont(kSmallestText), THAlign::Left,
                    TVAlign::Top, color);
  }
  // The words of text in lines no wider than width, at most maxLines (the last cut with "…" when more remain).
  std::vector<std::string> WrapWords(const std::string& text, const TFont& font, double width, std::size_t maxLines) {
    std::vector<std::string> lines{""};
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t blank = text.find(' ', at + 1);
      const std::string word = text.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
      const std::string longer = lines.back() + word;
      if (!lines.back().empty() && Surface_.TextWidth(longer, font) > width) {
        if (lines.size() == maxLines) {
          std::string& last = lines.back();
          while (!last.empty() && Surface_.TextWidth(last + "\u2026", font) > width) last.pop_back();
          last += "\u2026";
          return lines;
        }
        lines.push_back(
            word.substr(word.find_first_not_of(' ') == std::string::npos ? word.size() : word.find_first_not_of(' ')));
      } else {
        lines.back() = longer;
      }
      at = blank == std::string::npos ? text.size() : blank;
    }
    return lines;
  }
  void Label(double x, double y, const std::string& text, TColor color) {
    Surface_.Text(Coord(x), y, text, PlainFont(kLabelHeight), THAlign::Center, TVAlign::Top, color);
  }
  void Pen(TColor color, double width, TPenStyle style = TPenStyle::Solid) { Surface_.SetPen({color, width, style}); }
  void Polyline(const std::vector<TPoint>& points, const TPageRect& panel) {
    if (points.size() >= 2) ClippedPolyline(Surface_, points, panel);
  }
  void Line(double x0, double y0, double x1, double y1, const TPageRect& panel) {
    const TPoint ends[] = {At(x0, y0), At(x1, y1)};
    ClippedPolyline(Surface_, ends, panel);
  }
  // A marker only where its centre lies inside the panel.
  void Circle(double x, double y, double radius, const TPageRect& panel) {
    const double cx = Coord(x), cy = Coord(y);
    if (cx < panel.Left || cx > panel.Right || cy < panel.Top || cy > panel.Bottom) return;
    Surface_.Ellipse(cx - radius, cy - radius, cx + radius, cy + radius);
  }
  Surface& Device() { return Surface_; }

 private:
  Surface& Surface_;
};

// The frames are drawn on every output (window, clipboard, print, drawing file): without them the curves of
// the three panels run into each other.
void BeginPage(Surface& surface) {
  surface.Save();
  // Equal scales keep the text's shape at any window size; the page is centred in the window.
  surface.SetPageMapping(kAnalysisPageWidth, kAnalysisPageHeight, true);
  surface.SetPen(kDefaultPen);
  for (const TPageRect& r : {kPageFrame, kPanel1, kPanel2, kPanel3})
    surface.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

// Lines below the frame, each from a row of its own and wrapped at the page's width; what does not fit ends the
// last row with "…" (the batch tool prints the notes in full).
void ExtraLines(PageWriter& page, const std::vector<std::string>& lines, TColor color) {
  const auto rows = static_cast<std::size_t>((kAnalysisPageHeight - kExtraTop) / kExtraStep);
  const TFont font = PlainFont(kSmallestText);
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < lines.size() && shown.size() < rows; ++i) {
    const std::vector<std::string> wrapped = page.WrapWords(lines[i], font, kPageRight - 30, rows - shown.size());
    shown.insert(shown.end(), wrapped.begin(), wrapped.end());
    if (shown.size() == rows && i + 1 < lines.size() && shown.back().find("\u2026") == std::string::npos)
      shown.back() += " \u2026";
  }
  for (std::size_t i = 0; i < shown.size(); ++i)
    page.Device().Text(30, kExtraTop + kExtraStep * static_cast<double>(i), shown[i], font, THAlign::Left, TVAlign::Top,
                       color);
}

// A result that could not be computed shows why, one text line per message line.
void ErrorText(PageWriter& page, const std::string& error, double top) {
  std::size_t start = 0;
  for (double y = top; start <= error.size(); y += kLineStep) {
    const auto end = std::min(error.find('\n', start), error.size());
    page.Text(30, y, error.substr(start, end - start), kRed);
    start = end + 1;
  }
}

double ValueAt(const std::vector<double>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0;
}

// Panel 2: the coefficients A[k], k = 1 … N/4 − 3.
void CoefficientCurve(PageWriter& page, const std::vector<double>& a, int n) {
  std::vector<TPoint> points;
  for (int k = 1; k <= n / 4 - 3; ++k) points.push_back(At(30 + 2400.0 * k / n, 930 - 420 * ValueAt(a, k)));
  page.Pen(kBlue, 1);
  page.Polyline(points, kPanel2);
}

// Column lengths L (Å) under a panel where L lies at x0 + unitsPerL · L: round values (1, 2 or 5 × 10^k) spaced
// so the widest label keeps a gap to the next, and only labels that stay under their panel.
void LengthLabels(PageWriter& page, double x0, double unitsPerL, const TPageRect& panel, TColor color) {
  if (!(unitsPerL > 0) || !std::isfinite(unitsPerL)) return;
  const double longest = (panel.Right - x0) / unitsPerL;
  const double room = page.Device().TextWidth(CFormat("%.0f", longest), PlainFont(kLabelHeight)) + 30;
  double step = 1;
  for (int k = 0; step * unitsPerL < room && k < 60; ++k) step *= (k % 3 == 1) ? 2.5 : 2;  // 1, 2, 5, 10, 20 …
  for (double length = step; x0 + unitsPerL * length <= panel.Right; length += step) {
    const std::string text = CFormat("%.0f", length);
    const double x = x0 + unitsPerL * length;
    const double half = page.Device().TextWidth(text, PlainFont(kLabelHeight)) / 2;
    if (x - half < panel.Left || x + half > panel.Right) continue;
    page.Label(x, panel.Bottom, text, color);
  }
}

// Axis labels under panels 2 and 3, the relative size axis above panel 3 and the two titles.
void AxisLabels(PageWriter& page, int n, double m, TColor color) {
  if (n <= 0 || !(m > 0)) return;
  // Entry k + 1 of the coefficient curve holds L = k·M; panel 3 draws size s at 660 + 4800 s / n.
  LengthLabels(page, 30 + 2400.0 / n, 2400.0 / (n * m), kPanel2, color);
  for (int s = 1; s <= 8; ++s) page.Label(660 + 150.0 * s, 30, CFormat("%.1f", s / 2.0), color);
  LengthLabels(page, 660, 4800.0 / (n * m), kPanel3, color);
  page.Label(330, 960, "Plot of An versus domain size", color);
  page.Label(1290, 960, "relative and cummulative size distribution", color);
}

// Panel 3: the distribution, its relative-size form and the reference log-normal curve.
void DistributionCurves(PageWriter& page, const TSizeDistribution& dist, int n) {
  std::vector<TPoint> points;
  for (int s = 1; s <= n / 4 - 5; ++s) points.push_back(At(660 + 4800.0 * s / n, 930 - 840 * ValueAt(dist.D, s + 1)));
  page.Pen(kRed, 4);
  page.Polyline(points, kPanel3);
  // Without a positive sum there is no mean size to scale the relative curve by.
  if (dist.HasMean()) {
    points.clear();
    const double mean = dist.MeanHarmonic();
    for (int s = 1; s <= n / 4 - 5; ++s)
      points.push_back(At(660 + 300.0 * s / mean, 930 - 840 * ValueAt(dist.D, s + 1)));
    page.Pen(kOlive, 1, TPenStyle::Dash);
    page.Polyline(points, kPanel3);
  }
  points.clear();
  for (int i = 1; i <= 399; ++i) points.push_back(At(660 + 3.0 * i, 930 - 864 * ReferenceLogNormal(i / 100.0)));
  page.Pen(kAzure, 1, TPenStyle::Dash);
  page.Polyline(points, kPanel3);
}

// The steepest tangent of the conditioned coefficients, down to where it meets zero.
void TangentLine(PageWriter& page, const std::vector<double>& a, const TSizeDistribution& dist, int n) {
  if (!dist.X0) return;
  page.Device().SetPen(kDefaultPen);
  page.Line(30 + 2400.0 * dist.Idx / n, 930 - 420 * ValueAt(a, dist.Idx), 30 + 2400.0 * *dist.X0 / n, 930, kPanel2);
}

// Panel 1 of the single-line page: a profile from the panel's lower-left corner through j = 1 … N − 1.
void ProfileCurve(PageWriter& page, const std::vector<double>& v, int n, TColor color, const char* label, double y) {
  std::vector<TPoint> points{{30, 480}};
  for (int j = 1; j <= n - 1; ++j) points.push_back(At(30 + 600.0 * j / n, 480 - 420 * ValueAt(v, j)));
  page.Pen(color, 1);
  page.Polyline(points, kPanel1);
  page.Text(60, y, label, color);
}

}  // namespace

void DrawSingleLinePage(Surface& surface, const TSingleLineResult& result) {
  BeginPage(surface);
  PageWriter page(surface);
  if (!result.Ok || result.N <= 0) {
    ErrorText(page, result.Error, 1020);
    surface.Restore();
    return;
  }
  const int n = result.N;
  ProfileCurve(page, result.Sample, n, kDarkGrey, "Sample", 90);
  ProfileCurve(page, result.StandardProfile, n, kRed, "Standard", 135);
  ProfileCurve(page, result.Corrected, n, kBlue, "Deconvolution", 180);
  const TColor text = kBlue;

  CoefficientCurve(page, result.Coefficients, n);
  AxisLabels(page, n, result.M, text);
  DistributionCurves(page, result.Distribution, n);
  const std::vector<double> cumulative = CumulativeDistribution(result.Distribution);
  if (!cumulative.empty()) {
    std::vector<TPoint> points;
    for (int s = 2; s <= n / 4 - 3; ++s)
      points.push_back(At(660 + 4800.0 * s / n, 930 - 2 * std::trunc(420 * ValueAt(cumulative, s))));
    page.Pen(kBlue, 4);
    page.Polyline(points, kPanel3);
  }

  const TSingleLineTexts& t = result.Texts;
  const double leftEnd = kRightColumn - kColumnGap;  // where a line shares its row with the right column
  page.FittedText(30, 1020, t.Variance, kPageRight, text);
  page.FittedText(30, 1065, t.IntegralBreadth, kPageRight, text);
  page.FittedText(30, 1110, t.LeftSide, kPageRight, text);
  page.FittedText(30, 1155, t.RightSide, kPageRight, text);
  page.FittedText(30, 1200, t.Distribution, leftEnd, text);
  TangentLine(page, result.Coefficients, result.Distribution, n);
  page.FittedText(30, 1245, t.Slope, leftEnd, text);
  page.FittedText(kRightColumn, 1245, t.Stem, kPageRight, text);
  page.FittedText(30, 1290, t.Standard, leftEnd, text);
  page.FittedText(kRightColumn, 1200, t.SlopeRule, kPageRight, text);
  page.FittedText(kRightColumn, 1290, t.Deconvolution, kPageRight, text);
  ExtraLines(page, result.Notes, kRed);
  surface.Restore();
}

void DrawMultipleLinePage(Surface& surface, const TMultipleLineResult& result) {
  BeginPage(surface);
  PageWriter page(surface);
  if (!result.Ok || result.N <= 0 || !(result.H2Max > 0)) {
    ErrorText(page, result.Error, 1050);
    surface.Restore();
    return;
  }
  const int n = result.N;
  for (const TWarrenAverbachLine& line : result.Lines) {
    page.Pen(kRed, 1);
    for (const auto& [h2, y] : line.Points) page.Circle(30 + 600 * h2 / result.H2Max, 60 - 336 * y, 3, kPanel1);
    page.Pen(kLightGrey, 1);
    page.Line(30, 60 - 336 * std::log(std::fabs(1e-10 + std::exp(line.Intercept))), 630,
              60 - 336 * (line.Slope * result.H2Max + line.Intercept), kPanel1);
  }
  const TColor text = kDarkGrey;
  CoefficientCurve(page, result.SizeCoefficients, n);
  AxisLabels(page, n, result.M, text);
  DistributionCurves(page, result.Distribution, n);

  const TMultipleLineTexts& t = result.Texts;
  page.FittedText(30, 1050, t.Distribution, kPageRight, text);
  TangentLine(page, result.SizeCoefficients, result.Distribution, n);
  page.FittedText(30, 1095, t.Slope, kPageRight, text);
  page.FittedText(30, 1140, t.Strain, kPageRight, text);
  page.FittedText(30, 1185, t.Orders, kPageRight, text);
  page.FittedText(kRightColumn, 1245, t.Stem, kPageRight, text);
  ExtraLines(page, result.Notes, text);
  surface.Restore();
}

}  // namespace oreval
