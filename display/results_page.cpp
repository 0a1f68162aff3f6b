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

}  // namespace

void DrawResultsPage(Surface& surface, const Workspace& ws, const std::tm& now) {
  surface.SetPageMapping(kResultsPageWidth, kResultsPageHeight, true);
  surface.SetPen(TPen{kBlack, 0, TPenStyle::Solid});
  const auto text = [&](double x, double y, const std::string& s, double height, THAlign align) {
    surface.Text(x, Down(y), s, ResultsFont(height), align, TVAlign::Top, kBlack);
  };

  text(150, -100, kResultsTitle, 60, THAlign::Left);
  text(150, -180,
       CFormat("%02d.%02d.%04d %02d:%02d:%02d  ", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900, now.tm_hour,
               now.tm_min, now.tm_sec),
       40, THAlign::Left);
  text(150, -260, "File: " + ws.Scan.Path, 40, THAlign::Left);

  const int peaks = std::clamp<int>(ws.Fit.PeakCount, 0, kMaxPeaks);
  for (std::size_t r = 0; r < kRows.size(); ++r) {
    const double top = -340.0 - 60.0 * static_cast<double>(r);
    text(360, top, kRows[r].Label, 40, THAlign::Right);
    for (int j = 0; j < peaks; ++j) {
      const float value = ws.Fit.Peaks[static_cast<std::size_t>(j)].*kRows[r].Field;
      text(500 + 150 * j, top, CFormat(kRows[r].Format, static_cast<double>(value)), 40, THAlign::Right);
    }
  }

  for (int q = 0; q < 12; ++q) surface.Line(150, Down(-330 - 60 * q), 1870, Down(-330 - 60 * q));
  for (const double x : {150.0, 380.0, 1870.0}) surface.Line(x, Down(-330), x, Down(-990));
  for (int j = 0; j < kMaxPeaks; ++j) surface.Line(520 + 150 * j, Down(-330), 520 + 150 * j, Down(-990));

  const auto& bg = ws.Fit.Background;
  text(150, -1040,
       CFormat("Background:  y =  %3.3fx^3 + %3.3fx^2 + %3.3fx + %4.3f ", double(bg[0]), double(bg[1]), double(bg[2]),
               double(bg[3])),
       40, THAlign::Left);
  // The layout's format ends with a lone percent sign, which prints as itself.
  text(150, -1100,
       CFormat("Reliability %3.2f %% Residual error %3.8f ", double(ws.Fit.Reliability), double(ws.Fit.ResidualError)) +
           "%",
       40, THAlign::Left);
  text(150, -1160,
       ws.Fit.SeparateAlpha2 == 1
           ? "Alpha2-correction; positions and breadths refer to the alpha1-component!"
           : "No Alpha2-correction; positions and breadths refer to the alpha1- and alpha2-component!",
       40, THAlign::Left);

  // The standard uncertainties of the last fit, while the peak table still holds its values.
  std::vector<TPeakUncertainty> sigma;
  bool known = false;
  for (int j = 0; j < peaks; ++j) {
    sigma.push_back(PeakUncertaintyOf(ws, j));
    for (const TUncertaintyRow& row : kUncertaintyRows) known = known || std::isfinite(sigma.back().*row.Field);
  }
  if (!known) return;
  text(150, kUncertaintyTop + 80, "Standard uncertainties (\u00b1\u03c3); empty where the fit held the value:", 40,
       THAlign::Left);
  for (std::size_t r = 0; r < kUncertaintyRows.size(); ++r) {
    const double top = kUncertaintyTop - 60.0 * static_cast<double>(r);
    text(360, top, kUncertaintyRows[r].Label, 40, THAlign::Right);
    for (int j = 0; j < peaks; ++j) {
      const std::string value = UncertaintyText(sigma[static_cast<std::size_t>(j)].*kUncertaintyRows[r].Field);
      if (!value.empty()) text(500 + 150 * j, top, "\u00b1" + value, 40, THAlign::Right);
    }
  }
  const double bottom = kUncertaintyTop + 10 - 60.0 * static_cast<double>(kUncertaintyRows.size());
  for (std::size_t q = 0; q <= kUncertaintyRows.size(); ++q) {
    const double y = kUncertaintyTop + 10 - 60.0 * static_cast<double>(q);
    surface.Line(150, Down(y), 1870, Down(y));
  }
  for (const double x : {150.0, 380.0, 1870.0}) surface.Line(x, Down(kUncertaintyTop + 10), x, Down(bottom));
  for (int j = 0; j < kMaxPeaks; ++j)
    surface.Line(520 + 150 * j, Down(kUncertaintyTop + 10), 520 + 150 * j, Down(bottom));
}

void DrawResultsPage(Surface& surface, const Workspace& ws) {
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  DrawResultsPage(surface, ws, now);
}

}  // namespace oreval
