// Coordinates and the font shared by the plot pages.
#include "display/page.h"

#include <cmath>
#include <vector>

namespace oreval {

// Turns plot units into page coordinates and draws curves and text so that they stay inside the
// page's limits. Coordinates are scaled by 3, pinned to ±1e6 and truncated, so 10.5 becomes 31 and
// NaN becomes -1e6. ClippedPolyline cuts a curve segment by segment with ClipSegment and joins the
// surviving pieces into runs, each sent to the surface as one polyline. FittedPageFont starts from
// PageFont and shrinks it by the measured text width.
double PlotToPageCoordinate(double plot) {
  const double v = std::fmin(std::fmax(kPlotToPage * plot, -1e6), 1e6);
  return std::trunc(v);
}

namespace {

// Cuts the segment a→b to the rectangle (parametric clipping); false when nothing of it is inside.
bool ClipSegment(TPoint& a, TPoint& b, const TPageRect& r) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.X - r.Left, r.Right - a.X, a.Y - r.Top, r.Bottom - a.Y};
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this pair of edges, so t is undefined: it is either wholly
    // outside or not limited by this edge.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    // Negative p enters through the edge and raises t0, positive p leaves and lowers t1. From X 0
    // to 10 against edges 2 and 8, t0 is 0.2 and t1 0.8.
    if (p[k] < 0)
      t0 = std::fmax(t0, t);
    else
      t1 = std::fmin(t1, t);
    if (t0 > t1) return false;
  }
  // Cut ends lie on the edges exactly, whatever the rounding of t.
  const auto onRect = [&](double t) {
    return TPoint{std::fmin(std::fmax(a.X + t * dx, r.Left), r.Right),
                  std::fmin(std::fmax(a.Y + t * dy, r.Top), r.Bottom)};
  };
  // onRect reads a by reference, so a may be overwritten only after both ends are computed.
  const TPoint start = onRect(t0);
  b = onRect(t1);
  a = start;
  return true;
}

bool Inside(const TPoint& p, const TPageRect& r) {
  return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

}  // namespace

void ClippedPolyline(Surface& surface, std::span<const TPoint> points, const TPageRect& frame) {
  // The loop below needs two points, so a lone point is passed on here, edges included.
  if (points.size() == 1) {
    if (Inside(points[0], frame)) surface.Polyline(points);
    return;
  }
  std::vector<TPoint> run;
  run.reserve(points.size());
  const auto flush = [&] {
    if (run.size() > 1) surface.Polyline(run);
    run.clear();
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    TPoint a = points[i - 1], b = points[i];
    if (!ClipSegment(a, b, frame)) {
      flush();
      continue;
    }
    // A segment extends the run only if it starts exactly where the last one ended; a cut at the
    // frame therefore begins a new polyline and no line joins the exit to the re-entry.
    const bool continues = !run.empty() && run.back().X == a.X && run.back().Y == a.Y;
    if (!continues) {
      flush();
      run.push_back(a);
    }
    run.push_back(b);
  }
  flush();
}

TFont FittedPageFont(Surface& surface, const std::string& text, double height, double x) {
  constexpr double kRightMargin = 1897;  // inside the page frame's right edge (1917)
  TFont font = PageFont(height);
  const double width = surface.TextWidth(text, font);
  // Text width is taken as proportional to height: at x 97 there is room for 1800, so a 2400 wide
  // text of height 40 gets height 30.
  if (width > kRightMargin - x && width > 0) font.Height = height * (kRightMargin - x) / width;
  return font;
}

float RoundTickStep(float range) {
  if (!(std::isfinite(range) && range > 0)) return 1;
  const double decade = std::pow(10.0, std::floor(std::log10(static_cast<double>(range))));
  for (const double mantissa : {5.0, 2.0, 1.0, 0.5}) {
    const double step = mantissa * decade;
    if (range / step >= 5) return static_cast<float>(step);
  }
  return static_cast<float>(0.2 * decade);
}

std::vector<double> TickValues(double lo, double hi, double step, bool skipLo) {
  std::vector<double> values;
  if (!(step > 0) || !std::isfinite(lo) || !std::isfinite(hi) || (hi - lo) / step > 1000) return values;
  // A hair of tolerance keeps a tick that lies on lo (or hi) up to rounding.
  const double tolerance = 1e-3 * step;
  double k = std::ceil((lo - tolerance) / step);
  if (skipLo && k * step <= lo + tolerance) ++k;
  for (; k * step <= hi + tolerance; ++k) values.push_back(k * step);
  return values;
}

TFont PageFont(double height) {
  TFont font;
  font.Height = height;
  font.Weight = 700;
  font.Family = "Arial";
  return font;
}

}  // namespace oreval
