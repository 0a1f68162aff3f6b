// The instrument function: Caglioti and exponent laws fitted to a standard pattern, their file section, and the
// shape they give at an angle.
#include "analysis/instrument_function.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "analysis/least_squares.h"
#include "core/file_io.h"
#include "core/numtext.h"
#include "fit/fit_problem.h"

namespace oreval {
namespace {

constexpr double kRad = std::numbers::pi / 180;
constexpr double kCoverageMargin = 0.5;  // °2θ beyond the outermost lines still counted as covered

double TanTheta(double twoTheta) { return std::tan(twoTheta * kRad / 2); }

// Fits FWHM² against tan²θ, tan θ, 1; σ of FWHM² from σ of the FWHM (2·F·σ_F).
std::optional<TCagliotiLaw> FitCaglioti(std::span<const double> angles, std::span<const double> fwhm,
                                        std::span<const double> fwhmError) {
  std::vector<std::vector<double>> basis;
  std::vector<double> y, sigma;
  for (std::size_t i = 0; i < angles.size(); ++i) {
    const double t = TanTheta(angles[i]);
    basis.push_back({t * t, t, 1});
    y.push_back(fwhm[i] * fwhm[i]);
    sigma.push_back(2 * fwhm[i] * fwhmError[i]);
  }
  const TLinearFit f = FitLinear(basis, y, sigma);
  if (!f.Ok) return std::nullopt;
  return TCagliotiLaw{f.Coefficients[0], f.Coefficients[1], f.Coefficients[2], f.Sigma(0), f.Sigma(1), f.Sigma(2)};
}

TExponentLaw FitExponent(std::span<const double> angles, std::span<const double> m, std::span<const double> error) {
  std::vector<std::vector<double>> basis;
  for (double a : angles) basis.push_back({1, a});
  const TLinearFit f = FitLinear(basis, m, error);
  if (f.Ok) return {f.Coefficients[0], f.Coefficients[1]};
  double mean = 0;  // every line at one angle: a constant
  for (double v : m) mean += v;
  return {mean / static_cast<double>(m.size()), 0};
}

std::string Number(double v) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::string LawText(const TCagliotiLaw& law) {
  return Number(law.U) + " " + Number(law.V) + " " + Number(law.W) + " " + Number(law.UError) + " " +
         Number(law.VError) + " " + Number(law.WError);
}

// The words of one line, split at blanks and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The numbers after the keyword; empty unless exactly count of them read (NaN allowed for the uncertainties).
std::optional<std::vector<double>> Numbers(const std::vector<std::string_view>& words, std::size_t count) {
  if (words.size() != count + 1) return std::nullopt;
  std::vector<double> values;
  for (std::size_t i = 1; i < words.size(); ++i) {
    double v = 0;
    const auto [end, ec] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), v);
    if (ec != std::errc() || end != words[i].data() + words[i].size() || std::isinf(v)) return std::nullopt;
    values.push_back(v);
  }
  return values;
}

// Where the section starts and ends in text ([start, end) with the end line included); npos when absent.
std::pair<std::size_t, std::size_t> SectionBounds(std::string_view text) {
  std::size_t at = 0;
  std::size_t start = std::string_view::npos;
  while (at <= text.size()) {
    const std::size_t eol = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, eol - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    const std::size_t next = eol < text.size() ? eol + 1 : text.size() + 1;
    if (start == std::string_view::npos && line == kInstrumentSectionStart)
      start = at;
    else if (start != std::string_view::npos && line == kInstrumentSectionEnd)
      return {start, std::min(next, text.size())};
    at = next;
  }
  return {std::string_view::npos, std::string_view::npos};
}

}  // namespace

double TCagliotiLaw::FwhmAt(double twoTheta) const {
  const double t = TanTheta(twoTheta);
  const double square = U * t * t + V * t + W;
  return square > 0 ? std::sqrt(square) : NAN;
}

TInstrumentFit FitInstrumentModel(std::span<const TInstrumentPoint> points) {
  TInstrumentFit fit;
  std::vector<TInstrumentPoint> lines;
  for (const TInstrumentPoint& p : points) {
    const TStandardLine& l = p.Line;
    if (l.Angle > 0 && l.Angle < 180 && l.HalfWidthLeft > 0 && l.HalfWidthRight > 0 && l.ExponentLeft > 0.5 &&
        l.ExponentRight > 0.5)
      lines.push_back(p);
    else
      fit.Notes.push_back(CFormat("The line at %.3f has no usable width or exponent and is left out.", l.Angle));
  }
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.Line.Angle < b.Line.Angle; });
  if (static_cast<int>(lines.size()) < kInstrumentMinimumLines) {
    fit.Error = CFormat("The instrument function needs at least %d fitted lines of the standard; %zu given.",
                        kInstrumentMinimumLines, lines.size());
    return fit;
  }
  std::vector<double> angle, left, right, full, leftError, rightError, fullError, mLeft, mRight, mLeftError,
      mRightError;
  for (const TInstrumentPoint& p : lines) {
    angle.push_back(p.Line.Angle);
    left.push_back(2 * p.Line.HalfWidthLeft);
    right.push_back(2 * p.Line.HalfWidthRight);
    full.push_back(p.Line.HalfWidthLeft + p.Line.HalfWidthRight);
    leftError.push_back(2 * p.WhmLeftError);
    rightError.push_back(2 * p.WhmRightError);
    fullError.push_back(std::hypot(p.WhmLeftError, p.WhmRightError));
    mLeft.push_back(p.Line.ExponentLeft);
    mRight.push_back(p.Line.ExponentRight);
    mLeftError.push_back(p.ExpoLeftError);
    mRightError.push_back(p.ExpoRightError);
  }
  const auto lawLeft = FitCaglioti(angle, left, leftError);
  const auto lawRight = FitCaglioti(angle, right, rightError);
  const auto lawFull = FitCaglioti(angle, full, fullError);
  if (!lawLeft || !lawRight || !lawFull) {
    fit.Error = "The lines of the standard lie too close together to fix U, V and W; fit lines over a wider range.";
    return fit;
  }
  TInstrumentModel& m = fit.Model;
  m.Left = *lawLeft;
  m.Right = *lawRight;
  m.Full = *lawFull;
  m.ExponentLeft = FitExponent(angle, mLeft, mLeftError);
  m.ExponentRight = FitExponent(angle, mRight, mRightError);
  m.FirstAngle = angle.front();
  m.LastAngle = angle.back();
  m.Lines = static_cast<int>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    fit.Residuals.push_back({angle[i], full[i], m.Full.FwhmAt(angle[i]), left[i] - m.Left.FwhmAt(angle[i]),
                             right[i] - m.Right.FwhmAt(angle[i])});
  if (m.Lines == kInstrumentMinimumLines)
    fit.Notes.push_back(
        "Three lines fix U, V and W exactly: their uncertainties are not available. Fit more lines of the standard.");
  fit.Ok = true;
  return fit;
}

std::vector<TInstrumentPoint> InstrumentPointsOf(const Workspace& ws) {
  std::vector<TInstrumentPoint> points;
  for (int i = 0; i < ws.Fit.PeakCount && i < kMaxPeaks; ++i) {
    const TPeakUncertainty u = PeakUncertaintyOf(ws, i);
    points.push_back({StandardLineFromPeak(ws.Fit.Peaks[static_cast<std::size_t>(i)]), u.WhmLeft, u.WhmRight,
                      u.ExpoLeft, u.ExpoRight});
  }
  return points;
}

std::optional<TStandardLine> InstrumentShapeAt(const TInstrumentModel& model, double angle) {
  const TStandardLine l{angle, model.Left.FwhmAt(angle) / 2, model.Right.FwhmAt(angle) / 2,
                        model.ExponentLeft.At(angle), model.ExponentRight.At(angle)};
  if (!(l.HalfWidthLeft > 0) || !(l.HalfWidthRight > 0) || !(l.ExponentLeft > 0.5) || !(l.ExponentRight > 0.5))
    return std::nullopt;
  return l;
}

std::string InstrumentCoverageWarning(const TInstrumentModel& model, double angle) {
  if (angle >= model.FirstAngle - kCoverageMargin && angle <= model.LastAngle + kCoverageMargin) return "";
  return CFormat(
      "The instrument model was fitted to lines from %.2f to %.2f° 2theta; at %.2f° its shape is "
      "extrapolated. Fit standard lines that cover the analysed angle.",
      model.FirstAngle, model.LastAngle, angle);
}

std::string InstrumentModelText(const TInstrumentModel& model) {
  std::string t = std::string(kInstrumentSectionStart) + "\n";
  t += "covers " + Number(model.FirstAngle) + " " + Number(model.LastAngle) + " lines " + std::to_string(model.Lines) +
       "\n";
  t += "left " + LawText(model.Left) + " " + Number(model.ExponentLeft.A) + " " + Number(model.ExponentLeft.B) + "\n";
  t += "right " + LawText(model.Right) + " " + Number(model.ExponentRight.A) + " " + Number(model.ExponentRight.B) +
       "\n";
  t += "full " + LawText(model.Full) + "\n";
  return t + kInstrumentSectionEnd + "\n";
}

std::optional<TInstrumentModel> ReadInstrumentModel(std::string_view standardText) {
  const auto [start, end] = SectionBounds(standardText);
  if (start == std::string_view::npos) return std::nullopt;
  TInstrumentModel m;
  bool covers = false, left = false, right = false, full = false;
  const auto law = [](const std::vector<double>& v) { return TCagliotiLaw{v[0], v[1], v[2], v[3], v[4], v[5]}; };
  std::string_view body = standardText.substr(start, end - start);
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t eol = std::min(body.find('\n', at), body.size());
    const auto words = Words(body.substr(at, eol - at));
    at = eol + 1;
    if (words.empty()) continue;
    if (words[0] == "covers" && words.size() == 5 && words[3] == "lines") {
      const auto range = Numbers({words[0], words[1], words[2]}, 2);
      int count = 0;
      const auto [last, ec] = std::from_chars(words[4].data(), words[4].data() + words[4].size(), count);
      if (!range || ec != std::errc() || last != words[4].data() + words[4].size()) return std::nullopt;
      m.FirstAngle = (*range)[0];
      m.LastAngle = (*range)[1];
      m.Lines = count;
      covers = true;
    } else if (words[0] == "left" || words[0] == "right") {
      const auto v = Numbers(words, 8);
      if (!v) return std::nullopt;
      (words[0] == "left" ? m.Left : m.Right) = law(*v);
      (words[0] == "left" ? m.ExponentLeft : m.ExponentRight) = {(*v)[6], (*v)[7]};
      (words[0] == "left" ? left : right) = true;
    } else if (words[0] == "full") {
      const auto v = Numbers(words, 6);
      if (!v) return std::nullopt;
      m.Full = law(*v);
      full = true;
    }
  }
  const bool finite =
      std::isfinite(m.Left.U + m.Left.V + m.Left.W + m.Right.U + m.Right.V + m.Right.W + m.ExponentLeft.A +
                    m.ExponentLeft.B + m.ExponentRight.A + m.ExponentRight.B + m.FirstAngle + m.LastAngle);
  if (!covers || !left || !right || !full || !finite) return std::nullopt;
  return m;
}

std::string TailWithInstrumentModel(std::string_view tail, const TInstrumentModel& model) {
  const auto [start, end] = SectionBounds(tail);
  // The tail starts right after the terminating entry's numbers: the section needs a line of its own.
  if (start != std::string_view::npos) {
    std::string before(tail.substr(0, start));
    if (before.empty()) before = "\n";
    return before + InstrumentModelText(model) + std::string(tail.substr(end));
  }
  std::string t(tail);
  if (t.empty() || t.back() != '\n') t += '\n';
  return t + InstrumentModelText(model);
}

std::optional<TInstrumentChoice> ChooseInstrumentShape(std::string_view standardText, double angle) {
  TInstrumentChoice c;
  if (const auto model = ReadInstrumentModel(standardText)) {
    const auto shape = InstrumentShapeAt(*model, angle);
    if (shape) {
      c.FromModel = true;
      c.Choice.Line = *shape;
      if (auto w = InstrumentCoverageWarning(*model, angle); !w.empty()) c.Notes.push_back(std::move(w));
      return c;
    }
    c.Notes.push_back(
        CFormat("The instrument model gives no profile at %.2f° 2theta; the nearest standard "
                "entries are used instead.",
                angle));
  }
  const auto choice = ChooseStandardLine(standardText, angle);
  if (!choice) return std::nullopt;
  c.Choice = *choice;
  return c;
}

namespace {

// "0.0045 ± 0.00012", or "± not available" for the σ of an exact fit.
std::string WithSigma(double v, double sigma) {
  return CFormat("%.6g", v) + (std::isfinite(sigma) ? " ± " + UncertaintyText(sigma) : " ± not available");
}

}  // namespace

std::string InstrumentFitText(const TInstrumentFit& fit) {
  if (!fit.Ok) return fit.Error + "\n";
  const TInstrumentModel& m = fit.Model;
  std::string t =
      CFormat("Instrument function from %d lines, %.3f to %.3f° 2theta\n", m.Lines, m.FirstAngle, m.LastAngle);
  t += "FWHM^2 = U tan^2(theta) + V tan(theta) + W (deg^2)\n";
  t += "U = " + WithSigma(m.Full.U, m.Full.UError) + "\nV = " + WithSigma(m.Full.V, m.Full.VError) +
       "\nW = " + WithSigma(m.Full.W, m.Full.WError) + "\n";
  const struct {
    const char* Side;
    const TCagliotiLaw& Law;
    const TExponentLaw& Exponent;
  } sides[] = {{"left ", m.Left, m.ExponentLeft}, {"right", m.Right, m.ExponentRight}};
  for (const auto& side : sides)
    t += CFormat("%s side: U %.6g  V %.6g  W %.6g  exponent %.4g %+.4g * 2theta\n", side.Side, side.Law.U, side.Law.V,
                 side.Law.W, side.Exponent.A, side.Exponent.B);
  t += "2theta      FWHM       model      residual\n";
  for (const TInstrumentResidual& r : fit.Residuals)
    t += CFormat("%-10.3f  %-9.5f  %-9.5f  %+.5f\n", r.Angle, r.Fwhm, r.ModelFwhm, r.Fwhm - r.ModelFwhm);
  for (const std::string& w : fit.Notes) t += w + "\n";
  return t;
}

std::string StoreInstrumentModel(const std::string& path, std::span<const TInstrumentPoint> points,
                                 const TInstrumentModel& model) {
  std::vector<TStandardLine> existing;
  std::string tail;
  if (FileExists(path)) {
    const auto text = ReadTextFile(path);
    if (!text) return path + ": cannot be read";
    const TStandardContent content = ReadStandardFile(*text);
    // Rewriting would drop whatever follows the first unreadable number.
    if (!content.Terminated) return path + ": cannot be read up to its terminating entry (angle 0); not changed";
    existing = content.Lines;
    tail = content.Tail;
  }
  std::vector<TStandardLine> added;
  for (const TInstrumentPoint& p : points)
    if (p.Line.Angle > 0) added.push_back(p.Line);
  const TStandardMerge merge = MergeStandardLines(existing, added, [](const auto&, const auto&) { return true; });
  if (!WriteFileAtomically(path, StandardFileText(merge.Lines, TailWithInstrumentModel(tail, model))))
    return path + ": cannot be written";
  return "";
}

void CMInstrumentFunction(const Workspace& ws, Platform& platform) {
  if (ws.Fit.PeakCount < 1) {
    platform.MessageBox("Fit the peaks of the standard pattern first!", kInstrumentCaption, TMsgIcon::Exclamation,
                        TMsgButtons::Ok, false);
    return;
  }
  const std::vector<TInstrumentPoint> points = InstrumentPointsOf(ws);
  TInstrumentFit fit = FitInstrumentModel(points);
  if (const std::string w = FitNotConvergedWarning(ws.Fit.Results.Ending, ws.Fit.Results.TotalIterations); !w.empty())
    fit.Notes.push_back(w);
  if (!fit.Ok) {
    platform.MessageBox(fit.Error, kInstrumentCaption, TMsgIcon::Exclamation, TMsgButtons::Ok, false);
    return;
  }
  const std::string path = StandardFilePath(ws);
  const std::string error = StoreInstrumentModel(path, points, fit.Model);
  platform.MessageBox(InstrumentFitText(fit) + (error.empty() ? "Stored in " + path : error), kInstrumentCaption,
                      error.empty() ? TMsgIcon::Information : TMsgIcon::Exclamation, TMsgButtons::Ok, false);
}

}  // namespace oreval
