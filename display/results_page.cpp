// Results page renderer for the results window and its printout.
#include "display/results_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/numtext.h"
#include "fit/fit_problem.h"

namespace oreval {

namespace {

constexpr TColor kBlack{0, 0, 0};

TFont ResultsFont(double height) {
  TFont font;
  font.Height = height;
  font.Weight = 400;
  font.Family = "Arial";  // the face the plot pages use
  return font;
}

struct TRow {
  const char* Label;
  const char* Format;
  float TPeak::*Field;
};

constexpr std::array<TRow, 11> kRows{{
    {"Position", "%3.3f", &TPeak::Position},
    {"Int.max", "%6.f", &TPeak::Intensity},
    {"Area", "%6.f", &TPeak::Area},
    {"FWHM", "%2.3f", &TPeak::Fwhm},
    {"Int.breadth", "%2.3f", &TPeak::IntBreadth},
    {"Expo.left", "%2.3f", &TPeak::ExpoLeft},
    {"Expo.right", "%2.3f", &TPeak::ExpoRight},
    {"WHM.left", "%1.3f", &TPeak::WhmLeft},
    {"WHM.righ", "%1.3f", &TPeak::WhmRight},
    {"beta.l.", "%1.3f", &TPeak::BetaLeft},
    {"beta.r.", "%1.3f", &TPeak::BetaRight},
}};

// Layout y (upwards) to page y (downwards).
double Down(double layoutY) { return -layoutY; }

// The layout's own proportions: the table's left edge, the label column, the first peak column (ten units
// narrower than the rest), the gap between a right-aligned text and its cell's right line, and the right
// margin no text may cross.
constexpr double kLeft = 150;
constexpr double kLabelColumn = 230;
constexpr double kPeakColumn = 150;
constexpr double kFirstColumnShortfall = 10;
constexpr double kCellGap = 20;
constexpr double kRight = kResultsPageWidth - kLeft;
constexpr double kTextHeight = 40;
constexpr double kTitleHeight = 60;

// Column lines and the table's font, widened and shrunk so the widest text of each column fits its cell.
struct TTableLayout {
  int Columns = kMaxPeaks;  // peak columns drawn
  double Font = kTextHeight;
  double LabelLine = kLeft + kLabelColumn;
  double Column = kPeakColumn;
  double ColumnLine(int j) const { return LabelLine + Column - kFirstColumnShortfall + Column * j; }
  double Right() const { return ColumnLine(Columns - 1); }
};

std::string CellText(const TPeak& peak, const TRow& row) {
  return CFormat(row.Format, static_cast<double>(peak.*row.Field));
}

// The texts of one table: row labels and, per row, the text of each peak column.
struct TTableTexts {
  std::vector<std::string> Labels;
  std::vector<std::vector<std::string>> Cells;
};

TTableLayout MeasureTable(Surface& surface, const TTableTexts& table, int columns = kMaxPeaks) {
  TTableLayout layout;
  layout.Columns = std::clamp(columns, 1, kMaxPeaks);
  // Widths grow in proportion to the font, so a few rounds settle the shrink factor.
  for (int round = 0;; ++round) {
    const TFont font = ResultsFont(layout.Font);
    double labels = 0, values = 0;
    for (const std::string& label : table.Labels) labels = std::max(labels, surface.TextWidth(label, font));
    for (const auto& row : table.Cells)
      for (const std::string& cell : row) values = std::max(values, surface.TextWidth(cell, font));
    layout.LabelLine = kLeft + std::max(kLabelColumn, labels + 2 * kCellGap);
    layout.Column = std::max(kPeakColumn, values + kCellGap + kFirstColumnShortfall + kCellGap);
    const double right = layout.Right();
    if (right <= kRight || round == 5) break;
    layout.Font *= 0.99 * (kRight - kLeft) / (right - kLeft);
  }
  return layout;
}

// The rows of the uncertainty table below the page's lines, in the order of the value table.
struct TUncertaintyRow {
  const char* Label;
  double TPeakUncertainty::*Field;
};
constexpr std::array<TUncertaintyRow, 9> kUncertaintyRows{{
    {"Position", &TPeakUncertainty::Position},
    {"Int.max", &TPeakUncertainty::Intensity},
    {"Area", &TPeakUncertainty::Area},
    {"FWHM", &TPeakUncertainty::Fwhm},
    {"Int.breadth", &TPeakUncertainty::IntBreadth},
    {"Expo.left", &TPeakUncertainty::ExpoLeft},
    {"Expo.right", &TPeakUncertainty::ExpoRight},
    {"WHM.left", &TPeakUncertainty::WhmLeft},
    {"WHM.righ", &TPeakUncertainty::WhmRight},
}};
constexpr double kUncertaintyTop = -1320;

// Rows of texts at 60-unit steps from top (layout y), framed by lines, in the measured layout.
void DrawTable(Surface& surface, const TTableTexts& texts, const TTableLayout& table, double top) {
  for (std::size_t r = 0; r < texts.Labels.size(); ++r) {
    const double y = top - 60.0 * static_cast<double>(r);
    surface.Text(table.LabelLine - kCellGap, Down(y), texts.Labels[r], ResultsFont(table.Font), THAlign::Right,
                 TVAlign::Top, kBlack);
    for (std::size_t j = 0; j < texts.Cells[r].size(); ++j)
      if (!texts.Cells[r][j].empty())
        surface.Text(table.ColumnLine(static_cast<int>(j)) - kCellGap, Down(y), texts.Cells[r][j],
                     ResultsFont(table.Font), THAlign::Right, TVAlign::Top, kBlack);
  }
  const double right = table.Right(), first = top + 10;
  const double last = first - 60.0 * static_cast<double>(texts.Labels.size());
  for (std::size_t q = 0; q <= texts.Labels.size(); ++q) {
    const double y = first - 60.0 * static_cast<double>(q);
    surface.Line(kLeft, Down(y), right, Down(y));
  }
  for (const double x : {kLeft, table.LabelLine, right}) surface.Line(x, Down(first), x, Down(last));
  for (int j = 0; j < table.Columns; ++j)
    surface.Line(table.ColumnLine(j), Down(first), table.ColumnLine(j), Down(last));
}

}  // namespace

void DrawResultsPage(Surface& surface, const Workspace& ws, const std::tm& now) {
  surface.SetPageMapping(kResultsPageWidth, kResultsPageHeight, true);
  surface.SetPen(TPen{kBlack, 0, TPenStyle::Solid});
  const auto text = [&](double x, double y, const std::string& s, double height, THAlign align) {
    surface.Text(x, Down(y), s, ResultsFont(height), align, TVAlign::Top, kBlack);
  };
  // A line of its own shrinks to stay inside the margins.
  const auto line = [&](double y, const std::string& s, double height) {
    const double width = surface.TextWidth(s, ResultsFont(height));
    if (width > kRight - kLeft) height *= (kRight - kLeft) / width;
    text(kLeft, y, s, height, THAlign::Left);
  };

  line(-100, kResultsTitle, kTitleHeight);
  line(-180,
       CFormat("%02d.%02d.%04d %02d:%02d:%02d  ", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900, now.tm_hour,
               now.tm_min, now.tm_sec),
       kTextHeight);
  line(-260, "File: " + ws.Scan.Path, kTextHeight);

  const int peaks = std::clamp<int>(ws.Fit.PeakCount, 0, kMaxPeaks);
  TTableTexts values;
  for (const TRow& row : kRows) {
    values.Labels.push_back(row.Label);
    values.Cells.emplace_back();
    for (int j = 0; j < peaks; ++j)
      values.Cells.back().push_back(CellText(ws.Fit.Peaks[static_cast<std::size_t>(j)], row));
  }
  DrawTable(surface, values, MeasureTable(surface, values), -340);

  const auto& bg = ws.Fit.Background;
  line(-1040,
       CFormat("Background:  y =  %3.3fx^3 + %3.3fx^2 + %3.3fx + %4.3f ", double(bg[0]), double(bg[1]), double(bg[2]),
               double(bg[3])),
       kTextHeight);
  // The layout's format ends with a lone percent sign, which prints as itself.
  // A fit restored from a file that keeps no figures has none to show: a dash says so, not a 0.00 %.
  const TFitResults& results = ws.Fit.Results;
  const bool noFigures = !results.Ending.Known && results.Reliability == 0 && results.Chisq == 0;
  // A fit that did not converge says so beside its figures: its widths may be far from the minimum.
  const bool unconverged = results.Ending.Known && results.Ending.StopReason != TStopReason::Converged;
  line(-1100,
       noFigures
           ? std::string(kNoFitFiguresText)
           : CFormat("Reliability %3.2f %% Residual error %3.8f ", double(results.Reliability),
                     double(results.ResidualError)) +
                 "%" +
                 (unconverged ? std::string("   (not converged: ") + StopReasonText(results.Ending.StopReason) + ")"
                              : std::string()),
       kTextHeight);
  line(-1160,
       ws.Fit.SeparateAlpha2
           ? "Alpha2-correction; positions and breadths refer to the alpha1-component!"
           : "No Alpha2-correction; positions and breadths refer to the alpha1- and alpha2-component!",
       kTextHeight);

  // The standard uncertainties of the last fit, while the peak table still holds its values.
  std::vector<TPeakUncertainty> sigma;
  bool known = false;
  for (int j = 0; j < peaks; ++j) {
    sigma.push_back(PeakUncertaintyOf(ws, j));
    for (const TUncertaintyRow& row : kUncertaintyRows) known = known || std::isfinite(sigma.back().*row.Field);
  }
  if (!known) return;
  line(kUncertaintyTop + 80, "Standard uncertainties (\u00b1\u03c3); empty where the fit held the value:", kTextHeight);
  TTableTexts errors;
  for (const TUncertaintyRow& row : kUncertaintyRows) {
    errors.Labels.push_back(row.Label);
    errors.Cells.emplace_back();
    for (int j = 0; j < peaks; ++j) {
      errors.Cells.back().push_back(SigmaCellText(sigma[static_cast<std::size_t>(j)].*row.Field));
    }
  }
  // Columns only for the fitted peaks: the longer σ texts then keep the table's font (with ten peaks it shrinks
  // as the value table does).
  DrawTable(surface, errors, MeasureTable(surface, errors, peaks), kUncertaintyTop);
}

std::string SigmaCellText(double sigma) {
  const std::string fixed = UncertaintyText(sigma);
  if (fixed.empty()) return {};
  constexpr std::size_t kLongest = 8;  // as long as "1234.567", the common width of the value columns
  return "\u00b1" + (fixed.size() <= kLongest ? fixed : CFormat("%.1e", sigma));
}

void DrawResultsPage(Surface& surface, const Workspace& ws) {
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  DrawResultsPage(surface, ws, now);
}

}  // namespace oreval
