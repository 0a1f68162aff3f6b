// Results page renderer for the results window and its printout.
#include "display/results_page.h"

#include <algorithm>
#include <array>

#include "core/numtext.h"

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
  double Font = kTextHeight;
  double LabelLine = kLeft + kLabelColumn;
  double Column = kPeakColumn;
  double ColumnLine(int j) const { return LabelLine + Column - kFirstColumnShortfall + Column * j; }
  double Right() const { return ColumnLine(kMaxPeaks - 1); }
};

std::string CellText(const TPeak& peak, const TRow& row) {
  return CFormat(row.Format, static_cast<double>(peak.*row.Field));
}

TTableLayout MeasureTable(Surface& surface, const Workspace& ws, int peaks) {
  TTableLayout layout;
  // Widths grow in proportion to the font, so a few rounds settle the shrink factor.
  for (int round = 0;; ++round) {
    const TFont font = ResultsFont(layout.Font);
    double labels = 0, values = 0;
    for (const TRow& row : kRows) {
      labels = std::max(labels, surface.TextWidth(row.Label, font));
      for (int j = 0; j < peaks; ++j)
        values = std::max(values, surface.TextWidth(CellText(ws.Fit.Peaks[static_cast<std::size_t>(j)], row), font));
    }
    layout.LabelLine = kLeft + std::max(kLabelColumn, labels + 2 * kCellGap);
    layout.Column = std::max(kPeakColumn, values + kCellGap + kFirstColumnShortfall + kCellGap);
    const double right = layout.Right();
    if (right <= kRight || round == 5) break;
    layout.Font *= 0.99 * (kRight - kLeft) / (right - kLeft);
  }
  return layout;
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
  const TTableLayout table = MeasureTable(surface, ws, peaks);
  for (std::size_t r = 0; r < kRows.size(); ++r) {
    const double top = -340.0 - 60.0 * static_cast<double>(r);
    text(table.LabelLine - kCellGap, top, kRows[r].Label, table.Font, THAlign::Right);
    for (int j = 0; j < peaks; ++j)
      text(table.ColumnLine(j) - kCellGap, top, CellText(ws.Fit.Peaks[static_cast<std::size_t>(j)], kRows[r]),
           table.Font, THAlign::Right);
  }

  const double right = table.Right();
  for (int q = 0; q < 12; ++q) surface.Line(kLeft, Down(-330 - 60 * q), right, Down(-330 - 60 * q));
  for (const double x : {kLeft, table.LabelLine, right}) surface.Line(x, Down(-330), x, Down(-990));
  for (int j = 0; j < kMaxPeaks; ++j) surface.Line(table.ColumnLine(j), Down(-330), table.ColumnLine(j), Down(-990));

  const auto& bg = ws.Fit.Background;
  line(-1040,
       CFormat("Background:  y =  %3.3fx^3 + %3.3fx^2 + %3.3fx + %4.3f ", double(bg[0]), double(bg[1]), double(bg[2]),
               double(bg[3])),
       kTextHeight);
  // The layout's format ends with a lone percent sign, which prints as itself.
  line(-1100,
       CFormat("Reliability %3.2f %% Residual error %3.8f ", double(ws.Fit.Reliability), double(ws.Fit.ResidualError)) +
           "%",
       kTextHeight);
  line(-1160,
       ws.Fit.SeparateAlpha2 == 1
           ? "Alpha2-correction; positions and breadths refer to the alpha1-component!"
           : "No Alpha2-correction; positions and breadths refer to the alpha1- and alpha2-component!",
       kTextHeight);
}

void DrawResultsPage(Surface& surface, const Workspace& ws) {
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  DrawResultsPage(surface, ws, now);
}

}  // namespace oreval
