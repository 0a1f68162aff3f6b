// The multiple-line Warren–Averbach analysis: ln A(L) against the squared order per column length, the size
// coefficients from the intercepts and the mean-square strain from the slopes.
#include "analysis/multiple_line.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "analysis/standard_file.h"
#include "analysis/step_file.h"
#include "core/file_io.h"
#include "core/numtext.h"

namespace oreval {
namespace {

// Size coefficients below this have died out: the distribution beyond them carries nothing.
constexpr double kSizeDiedOut = 0.02;

// Turns workspace settings into an input record, checks it, and reads the step file and one
// coefficient file per order. Each line number, shared by all the files, gets its own
// straight-line fit. The fitted coefficients are then conditioned and passed to the size
// distribution, in that order, because both work on the same array. Coefficient, strain and fit
// arrays count from 1 and leave element 0 unused, while the columns read from disk count from 0.
// The result record collects everything along the way, so a failed run still carries what was
// reached before its error.
constexpr double kTwoPiSquared = 19.739208802178716;
constexpr int kDrawnLines = 30;
constexpr const char* kDistributionErrorText = "Error.: .........";
constexpr const char* kNotAvailableText = "not available";

// The numbers of a coefficient file, one per line or separated by any white space; reading stops at the
// first word that is no number, as a formatted read does.
std::vector<double> ReadNumbers(std::string_view text) {
  std::vector<double> values;
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  std::size_t i = 0;
  // Each pass takes one word. At the end of the text the word is empty, which fails the digit test
  // below and ends the loop.
  while (true) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    const std::string_view word = text.substr(start, i - start);
    // A sign and then one decimal point may precede the first digit, so "-.5" counts as a number
    // while "nan" or a lone "." stops the reading. For example "0.98 0.91 nan 0.8" gives two
    // values.
    std::size_t digit = (!word.empty() && (word[0] == '+' || word[0] == '-')) ? 1 : 0;
    if (digit < word.size() && word[digit] == '.') ++digit;
    if (digit >= word.size() || word[digit] < '0' || word[digit] > '9') break;
    values.push_back(AtoF(word));
  }
  return values;
}

// Directory part of a path, with its '/'.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string Resolve(const std::string& startDir, const std::string& name) {
  // The two parts are joined as they stand, so startDir has to bring its own trailing '/'. An
  // empty name stays empty instead of turning into the directory.
  if (name.empty() || name[0] == '/') return name;
  return startDir + name;
}

// Lattice spacing of order 1 from a 2θ recorded for order k; empty for an angle outside 0 … 180°.
std::optional<double> FirstOrderSpacing(double twoTheta, int k, double lambda) {
  // Written as negated comparisons so that a NaN angle or wavelength is refused too. The open
  // range also keeps the sine below from being zero.
  if (!(twoTheta > 0 && twoTheta < 180) || !(lambda > 0)) return std::nullopt;
  // Bragg's law solved for the spacing; dividing by 360 halves 2θ and converts it to radians in
  // one step. With 2θ = 60°, k = 1 and λ = 1.541838 the sine is 0.5 and the spacing 1.541838 Å;
  // the same angle read as order 2 gives twice that.
  return k * lambda / (2 * std::sin(twoTheta * std::numbers::pi / 360));
}

// d₁ for the strain, from the step file's angle, order and wavelength, or else the first order's angle and the
// wavelength given by the user. No wavelength is assumed: without one the strain is not available.
std::optional<double> StrainSpacing(const TMultipleLineInputs& in, const TStepFile& step,
                                    const std::vector<int>& orders, TMultipleLineResult& r) {
  std::vector<std::string>& notes = r.Notes;
  double angle = 0;
  int order = 1;
  std::string source;
  if (step.MainAngle) {
    // Files without the order came from the run of the lowest order, whose name they carry.
    angle = *step.MainAngle;
    order = step.Order.value_or(orders.front());
    source = CFormat("the step file's angle %.3f° of order %d", angle, order);
  } else if (in.FirstOrderAngle > 0) {
    angle = in.FirstOrderAngle;
    source = CFormat("the first order's angle %.3f°", angle);
  } else {
    notes.push_back(
        "Strain not available: the step file records no angle; give the 2theta of the first order (d1 is needed)");
    return std::nullopt;
  }
  double lambda = 0;
  if (step.Wavelength) {
    lambda = *step.Wavelength;
    if (in.Wavelength > 0 && std::fabs(in.Wavelength - lambda) > 1e-6 * lambda)
      notes.push_back(
          CFormat("The step file records the wavelength %.6g Å; the %.6g Å given is not used", lambda, in.Wavelength));
  } else if (in.Wavelength > 0) {
    lambda = in.Wavelength;
  } else {
    notes.push_back(
        "Strain not available: the step file records no wavelength; give the wavelength of the scans (d1 is "
        "needed)");
    return std::nullopt;
  }
  r.Wavelength = lambda;
  const std::optional<double> d1 = FirstOrderSpacing(angle, order, lambda);
  // An order whose Bragg angle would lie beyond 90° shows that the angle belongs to another order.
  const int last = orders.back();
  if (!d1 || last * lambda / (2 * *d1) >= 1) {
    notes.push_back(
        CFormat("Strain not available: with %s, order %d cannot be reflected; give the 2theta of the "
                "first order",
                source.c_str(), last));
    return std::nullopt;
  }
  return d1;
}

// The last line up to which a file carries signal: from line 1 (L = 0) its coefficients fall and stay above the
// noise floor; the first that rises or reaches the floor ends the run.
int LastSignalLine(const std::vector<double>& column, int lines) {
  const double floor = kCoefficientNoiseFloor * std::fabs(column.front());
  int last = 1;
  while (last < lines) {
    const double next = column[static_cast<std::size_t>(last)];
    if (!(next > floor) || next > column[static_cast<std::size_t>(last) - 1]) break;
    ++last;
  }
  return last;
}

// Column lengths of lines, runs of neighbours as "a to b".
std::string LengthList(const std::vector<int>& lines, double m) {
  std::string text;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + CFormat("%.0f", (lines[i] - 1) * m);
    if (j > i) text += CFormat(" to %.0f", (lines[j] - 1) * m);
    i = j + 1;
  }
  return text + " Å";
}

}  // namespace

// The slope comes back in b and the intercept in a, in that parameter order. At least two
// different x values are needed, otherwise the denominator is zero. For the points (1, -0.1) and
// (4, -0.4) the slope is -0.45 / 4.5 = -0.1 and the intercept 0.
void FitStraightLine(const std::vector<double>& y, const std::vector<double>& x, int n, float& b, float& a) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 1; i <= n; ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  const double slope = (sxy - sx * sy / n) / (sxx - sx * sx / n);
  b = static_cast<float>(slope);
  a = static_cast<float>(sy / n - slope * sx / n);
}

TMultipleLineInputs MultipleLineInputs(const Workspace& ws) {
  const TLineAnalysisSettings& la = ws.LineAnalysis;
  const std::string startDir = AnalysisFolder(ws);
  TMultipleLineInputs in;
  // A name shorter than two characters switches its order off, as the dialog does.
  for (int k = 1; k <= kMaxOrders; ++k) {
    const std::string& name = la.OrderFile[static_cast<std::size_t>(k - 1)];
    if (la.OrderUsed[static_cast<std::size_t>(k - 1)] && name.size() >= 2)
      in.Orders.emplace_back(k, Resolve(startDir, name));
  }
  if (!la.StepFileName.empty())
    in.StepFile = Resolve(startDir, la.StepFileName);
  else if (!in.Orders.empty())
    in.StepFile = DirectoryOf(in.Orders.front().second) + NamePart(in.Orders.front().second) + ".a3";
  in.DerivOrder = la.DerivOrder;
  in.DerivPoints = la.DerivPoints;
  in.Wavelength = la.StepWavelength;
  in.FirstOrderAngle = la.FirstOrderAngle;
  // The page and the distribution file are named after the coefficients analysed (sample.f1 … → sample.siz),
  // as the batch tool names them, not after whatever scan is loaded now.
  in.Stem = in.Orders.empty() ? ws.Scan.Stem : NamePart(in.Orders.front().second);
  return in;
}

TMultipleLineResult ComputeMultipleLineAnalysis(const TMultipleLineInputs& inputs) {
  TMultipleLineResult r;
  auto orders = inputs.Orders;
  std::sort(orders.begin(), orders.end());
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (orders[i].first < 1 || orders[i].first > kMaxOrders || (i > 0 && orders[i].first == orders[i - 1].first)) {
      r.Error = CFormat("Order %d is not one of the orders 1 to 6 given once", orders[i].first);
      return r;
    }
  }
  if (orders.size() < 2) {
    r.Error = kMultipleLineOrdersMessage;
    return r;
  }
  if (!IsPlainFileStem(inputs.Stem)) {
    r.Error = "\"" + inputs.Stem + "\" cannot name the distribution file";
    return r;
  }

  const auto stepText = ReadTextFile(inputs.StepFile);
  if (!stepText) {
    r.Error = "Cannot read the step file '" + inputs.StepFile + "'";
    return r;
  }
  const auto step = ParseStepFile(*stepText);
  if (!step) {
    r.Error = "The step file '" + inputs.StepFile + "' holds no column length";
    return r;
  }
  r.M = step->M;
  for (const auto& [k, path] : orders)
    if (k >= 0 && k < 32 && (step->NotConverged >> k & 1u))
      r.Notes.push_back(
          CFormat("The fit of order %d stopped before it converged; its widths may be far from the "
                  "minimum, and so may the size and strain. Fit it again until it converges.",
                  k));

  std::vector<std::vector<double>> columns;
  for (const auto& [k, path] : orders) {
    const auto text = ReadTextFile(path);
    if (!text) {
      r.Error = CFormat("Cannot read the coefficient file '%s' of order %d", path.c_str(), k);
      return r;
    }
    columns.push_back(ReadNumbers(*text));
    if (columns.back().empty()) {
      r.Error = CFormat("The coefficient file '%s' of order %d holds no coefficients", path.c_str(), k);
      return r;
    }
    r.Orders.push_back(k);
  }
  std::size_t shortest = columns.front().size(), longest = shortest;
  for (const auto& c : columns) {
    shortest = std::min(shortest, c.size());
    longest = std::max(longest, c.size());
  }
  if (shortest != longest)
    r.Notes.push_back(
        CFormat("Coefficient files of unequal length (%zu to %zu lines): the %zu lines every file has "
                "are used",
                shortest, longest, shortest));

  const int count = static_cast<int>(shortest);
  const int n = 2 * count;
  const int quarter = n / 4;
  const int orderCount = static_cast<int>(orders.size());
  r.LineCount = count;
  r.N = n;
  r.H2Max = static_cast<double>(r.Orders.back()) * r.Orders.back();
  r.FirstOrderSpacing = StrainSpacing(inputs, *step, r.Orders, r);
  // Lines 1 … N'/4 + 1 carry the harmonics 0 … N'/4; the strain is read only where every order still carries
  // signal.
  r.StrainLines = std::min(count, quarter + 1);
  for (const auto& c : columns) r.StrainLines = std::min(r.StrainLines, LastSignalLine(c, count));
  // The size coefficients need every order: where a file holds no coefficient (zeros past the harmonic where its
  // deconvolution stopped) the intercept through ln(1e-10) means nothing, so the sizes count as died out there.
  int signalLines = count;
  for (const auto& c : columns) {
    int positive = 0;
    while (positive < count && c[static_cast<std::size_t>(positive)] > 0) ++positive;
    signalLines = std::min(signalLines, std::max(positive, 1));
  }

  const TDerivativeFilter filter = MakeDerivativeFilter(inputs.DerivOrder, inputs.DerivPoints);
  if (!filter.Valid)
    r.Notes.push_back(CFormat("Derivative of order %d over +/-%d points is not possible: no distribution",
                              inputs.DerivOrder, inputs.DerivPoints));

  // The conditioning and the filter look up to N/4 + 20 and N/4 + p entries; beyond the files they read zero.
  std::vector<double> as(static_cast<std::size_t>(std::max({count, quarter + 20, quarter + filter.Points + 1})) + 1,
                         0.0);
  r.StrainRms.assign(static_cast<std::size_t>(count) + 1, std::nullopt);
  std::vector<double> x(static_cast<std::size_t>(orderCount) + 1, 0.0), y(x.size(), 0.0);
  for (int i = 0; i < orderCount; ++i)
    x[static_cast<std::size_t>(i) + 1] = static_cast<double>(r.Orders[i]) * r.Orders[i];

  std::string afour = std::string(kAfourHeader) + "\n";
  double strainSum = 0;
  int strainCount = 0;
  std::vector<int> rising;
  for (int line = 1; line <= count; ++line) {
    for (int i = 0; i < orderCount; ++i)
      y[static_cast<std::size_t>(i) + 1] = std::log(std::fabs(1e-10 + columns[static_cast<std::size_t>(i)][line - 1]));
    float b = 0, a = 0;
    FitStraightLine(y, x, orderCount, b, a);
    as[line] = line <= signalLines ? std::exp(static_cast<double>(a)) : 0.0;
    // ln A = ln A_S − 2π²·L²·⟨ε²⟩·h²/d₁² with L = (line − 1)·M; line 1 is L = 0 and has no strain. A ln A that
    // rises with the order has no strain to give (a fit or noise artefact), and past the noise floor the slope is
    // noise.
    std::optional<double> strain;
    if (line >= 2 && line <= r.StrainLines && r.FirstOrderSpacing) {
      if (b > 0)
        rising.push_back(line);
      else
        strain = std::sqrt(-static_cast<double>(b) / kTwoPiSquared) * *r.FirstOrderSpacing / ((line - 1) * r.M);
    }
    r.StrainRms[static_cast<std::size_t>(line)] = strain;
    if (strain) {
      strainSum += *strain;
      ++strainCount;
    }
    afour += CFormat("%g  ", as[line]) + (strain ? CFormat("%g", 100 * *strain) : std::string("nan")) + "\n";
    if (line <= kDrawnLines) {
      TWarrenAverbachLine wa;
      for (int i = 0; i < orderCount; ++i)
        wa.Points.emplace_back(x[static_cast<std::size_t>(i) + 1], y[static_cast<std::size_t>(i) + 1]);
      wa.Intercept = a;
      wa.Slope = b;
      r.Lines.push_back(std::move(wa));
    }
  }
  if (strainCount > 0) r.MeanStrain = strainSum / strainCount;
  if (r.FirstOrderSpacing) {
    if (r.StrainLines < std::min(count, quarter + 1))
      r.Notes.push_back(
          CFormat("Strain read up to L = %.0f Å only: beyond it an order's coefficients rise or fall "
                  "below %g of A(0) (noise)",
                  (r.StrainLines - 1) * r.M, kCoefficientNoiseFloor));
    if (!rising.empty())
      r.Notes.push_back("Strain not available at L = " + LengthList(rising, r.M) +
                        ": ln A rises with the order there; left out of the mean");
  }

  // ⟨L⟩area from the start of the size coefficients by the single-line analysis' rule (no tangent bias), after
  // the straight starts the single-line runs conditioned into their files: those hold no shape of A(L).
  int conditioned = 0;
  for (const auto& c : columns) {
    std::vector<double> one(c.size() + 1, 0.0);
    std::copy(c.begin(), c.end(), one.begin() + 1);
    conditioned = std::max(conditioned, ConditionedStart(one, std::min(r.StrainLines - 1, quarter)));
  }
  const TSlopeEstimate slope = InitialSlopeSize(as, std::min(r.StrainLines - 1, quarter), r.M, conditioned);
  const double lastSize = as[static_cast<std::size_t>(signalLines)];
  ConditionCoefficients(as, n);
  r.Distribution = SizeDistribution(as, n, r.M, filter, signalLines < count ? signalLines - 1 : INT_MAX);
  as.resize(static_cast<std::size_t>(count) + 1);
  r.SizeCoefficients = as;
  r.DistributionSize = r.Distribution.DistributionSize();
  r.SlopeSize = slope.Size;
  if (signalLines < count && lastSize > kSizeDiedOut) {
    r.DistributionSize = std::nullopt;
    r.Notes.push_back(
        CFormat("The size coefficients have not died out where the orders' signal ends (L = %.0f Å, "
                "A_S = %.3f): the size from the distribution is not available",
                (signalLines - 1) * r.M, lastSize));
  }
  // The strain "at mean D" is that of line trunc(x0), read only where a line carries a coefficient.
  if (r.Distribution.X0) {
    const double line = std::trunc(*r.Distribution.X0);
    if (line >= 2 && line <= std::min(count, quarter + 1))
      r.StrainAtMeanSize = r.StrainRms[static_cast<std::size_t>(line)];
  }

  TMultipleLineTexts& t = r.Texts;
  t.Distribution = r.DistributionSize ? CFormat(
                                            "Warren-Averbach,  <D> from distr.: %.0f Å (may be too low due to "
                                            "truncation)",
                                            *r.DistributionSize)
                                      : std::string(kDistributionErrorText);
  t.Slope = "Warren-Averbach,  <D> from slope: " +
            (r.SlopeSize ? CFormat("%.0f Å", *r.SlopeSize) : std::string(kNotAvailableText));
  auto percent = [](const std::optional<double>& v) {
    return v ? CFormat("%.3f %%", 100 * *v) : std::string(kNotAvailableText);
  };
  t.Strain = "Warren-Averbach,   <strain>: " + percent(r.MeanStrain) +
             (r.MeanStrain ? CFormat(" (mean over L = %.0f to %.0f Å)", r.M, (r.StrainLines - 1) * r.M) : "") +
             "  strain at mean D: " + percent(r.StrainAtMeanSize);
  t.Orders = "Orders used:  ";
  for (int k : r.Orders) t.Orders += CFormat("%d.  ", k);
  t.Stem = inputs.Stem;

  r.Outputs = {{"afour.dat", afour}, {inputs.Stem + ".siz", DistributionFileText(r.Distribution)}};
  r.Ok = true;
  return r;
}

bool WriteMultipleLineFiles(TMultipleLineResult& result, const std::string& outputDir) {
  if (!result.Ok) return false;
  const std::string dir = outputDir.empty() || outputDir.back() == '/' ? outputDir : outputDir + '/';
  result.Files.clear();
  for (const auto& [name, text] : result.Outputs) {
    const std::string path = dir + name;
    if (!WriteFileAtomically(path, text)) {
      result.Ok = false;
      result.Error = "Cannot write '" + path + "'";
      return false;
    }
    result.Files.push_back(path);
  }
  return true;
}

TMultipleLineResult RunMultipleLineAnalysis(const TMultipleLineInputs& inputs, const std::string& outputDir) {
  TMultipleLineResult result = ComputeMultipleLineAnalysis(inputs);
  WriteMultipleLineFiles(result, outputDir);
  return result;
}

}  // namespace oreval
