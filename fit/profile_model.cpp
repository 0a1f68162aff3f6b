// Split Pearson VII profile model with cubic background: point and block evaluation, ties.
#include "fit/profile_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fit/vector_clones.h"
#include "fit/vector_math.h"

namespace oreval {

namespace {

// Evaluates a sum of split Pearson VII peaks on a cubic background, together with the derivative
// by every parameter. PeaksToParams fills the parameter vector from the peak table, and
// ProfileOptionsOf collects the switches and wavelengths the evaluation needs. PointModel handles
// one point in float and EvaluateModelBlock many points in double; both use the same formulas, so
// a change to one belongs in the other as well. Parameters count from 1, six per peak, with the
// background terms after the last peak in use.
constexpr double kDegToThetaRad = std::numbers::pi / 360.0;  // 2θ in degrees → θ in radians

int PeakCountOf(int ma) { return PeaksOfParamCount(ma); }

// k and m of the half used at offset d from a centre, and whether it is the left half.
struct THalf {
  double K, M;
  bool Left;
};

// An offset of exactly 0 goes to the right half unless the profile is symmetric; the height there
// is the same either way. With Symmetric set the right half's values are never read.
THalf ChooseHalf(const TProfileOptions& o, const float* shape, double d) {
  const bool left = d < 0 || o.Symmetric;
  return left ? THalf{shape[0], shape[1], true} : THalf{shape[2], shape[3], false};
}

// Adds one component (height scale s, centre c, position factor f) at x to y and to the peak's six derivatives.
void AddComponent(const TProfileOptions& o, const float* shape, double height, double c, double s, double f, double x,
                  double& y, double* d6) {
  const double d = x - c;
  const THalf half = ChooseHalf(o, shape, d);
  // For height 100, s = 1, K = 1, M = 1 and d = 1, g is 2, pw 0.5 and h 50. The derivatives by K
  // and M are then −50·1/2 = −25 and −50·ln 2 = −34.7.
  const double g = 1.0 + half.K * d * d;
  const double lg = std::log(g);
  const double pw = std::exp(-half.M * lg);
  const double h = s * height * pw;
  y += h;
  d6[0] += s * pw;
  // The factor f is the chain rule: moving the peak position by 1 moves this component's centre by
  // f, which is taken as constant here.
  d6[1] += f * 2.0 * half.M * half.K * d * h / g;
  // Only the half in use receives shape derivatives, so a symmetric profile gathers them all in
  // the left pair, entries 2 and 3.
  const int k = half.Left ? 2 : 4;
  d6[k] += -half.M * h * d * d / g;
  d6[k + 1] += -h * lg;
}

void PointModel(const TProfileOptions& o, bool doublet, float xf, const float* a, float& y, float* dyda, int ma) {
  const int n = PeakCountOf(ma);
  const double x = xf;
  double sum = 0;
  for (int j = 0; j < n; ++j) {
    const float* p = PeakEntries(a, j);  // p[1..6]
    // With SameShape the shape values come from peak 0, yet the derivatives still go to the slots
    // of peak j.
    const float* shape = (o.SameShape ? PeakEntries(a, 0) : p) + static_cast<int>(TPeakParam::KLeft);
    double d6[6] = {0, 0, 0, 0, 0, 0};
    const double x0 = p[2];
    AddComponent(o, shape, p[1], x0, 1.0, 1.0, x, sum, d6);
    if (doublet) {
      const double rho = Alpha2PositionFactor(o, x0);
      AddComponent(o, shape, p[1], rho * x0, kAlpha2HeightRatio, rho, x, sum, d6);
    }
    // Overwrites dyda, so the caller need not clear it; d6 already holds the sum of both
    // components.
    for (int e = 0; e < kParamsPerPeak; ++e) PeakEntries(dyda, j)[1 + e] = static_cast<float>(d6[e]);
  }
  const int b = BackgroundParamIndex(n, 0) - 1;
  sum += a[b + 1] * x * x * x + a[b + 2] * x * x + a[b + 3] * x + a[b + 4];
  dyda[b + 1] = static_cast<float>(x * x * x);
  dyda[b + 2] = static_cast<float>(x * x);
  dyda[b + 3] = xf;
  dyda[b + 4] = 1.0f;
  y = static_cast<float>(sum);
}

constexpr int kBlockChunk = 64;  // points per inner pass; the scratch below stays in the first-level cache

struct TChunkScratch {
  double D[kBlockChunk], K[kBlockChunk], M[kBlockChunk], G[kBlockChunk], Lg[kBlockChunk], P[kBlockChunk];
  bool Left[kBlockChunk];
};
using TChunkRows = double[6][kBlockChunk];

// One component of one peak over a chunk: adds to y and to the peak's six derivative rows. The logarithm and
// the power run over the whole chunk in vector registers between the two vectorised loops.
// The first component stores its derivative rows, a second one (Kα2) adds to them.
template <bool Add>
OREVAL_VECTOR_CLONES void ChunkComponent(const double* x, int n, double height, double c, double s, double f,
                                         const double* shape, bool symmetric, double* y, TChunkRows& d6,
                                         TChunkScratch& t) {
  const double kL = shape[0], mL = shape[1], kR = shape[2], mR = shape[3];
  for (int i = 0; i < n; ++i) {
    const double d = x[i] - c;
    // The bitwise or evaluates both sides without a branch, which keeps the loop easy to
    // vectorise.
    const bool left = (d < 0) | symmetric;
    const double k = left ? kL : kR;
    t.D[i] = d;
    t.K[i] = k;
    t.M[i] = left ? mL : mR;
    t.Left[i] = left;
    t.G[i] = 1.0 + k * d * d;
  }
  // The loop below uses Lg as ln G and P as G^(−M), the counterparts of lg and pw in AddComponent.
  LogAndPowerBlock(t.G, t.M, t.Lg, t.P, n);
  const double sh = s * height;
  for (int i = 0; i < n; ++i) {
    const double d = t.D[i], k = t.K[i], m = t.M[i], g = t.G[i], pw = t.P[i];
    const double h = sh * pw;
    y[i] += h;
    const double mhg = m * h / g;
    const double dx = f * 2.0 * k * d * mhg;
    const double dk = -mhg * d * d;
    const double dm = -h * t.Lg[i];
    const bool left = t.Left[i];
    // The storing variant writes all six rows for all n points, zeros for the unused half
    // included. That clears what the previous peak left in d6, so it must run before the adding
    // variant.
    if constexpr (Add) {
      d6[0][i] += s * pw;
      d6[1][i] += dx;
      d6[2][i] += left ? dk : 0.0;
      d6[3][i] += left ? dm : 0.0;
      d6[4][i] += left ? 0.0 : dk;
      d6[5][i] += left ? 0.0 : dm;
    } else {
      d6[0][i] = s * pw;
      d6[1][i] = dx;
      d6[2][i] = left ? dk : 0.0;
      d6[3][i] = left ? dm : 0.0;
      d6[4][i] = left ? 0.0 : dk;
      d6[5][i] = left ? 0.0 : dm;
    }
  }
}

}  // namespace

TProfileOptions ProfileOptionsOf(const Workspace& ws) {
  TProfileOptions o;
  o.Symmetric = ws.Fit.Symmetric;
  o.SameShape = ws.Fit.SameShape;
  o.Doublet = ws.Fit.SeparateAlpha2;
  o.Lambda1 = ws.Scan.Lambda1;
  o.Lambda2 = ws.Scan.Lambda2;
  return o;
}

void PeaksToParams(Workspace& ws) {
  TFitModel& fit = ws.Fit;
  const int n = std::clamp<int>(fit.PeakCount, 0, kMaxPeaks);
  for (int j = 0; j < n; ++j) {
    const TPeak& peak = fit.Peaks[static_cast<std::size_t>(j)];
    float* p = PeakEntries(fit.Params.data(), j);
    const double mL = peak.ExpoLeft, mR = peak.ExpoRight;
    const double wL = peak.WhmLeft, wR = peak.WhmRight;
    p[1] = peak.Intensity;
    p[2] = peak.Position;
    // Chooses k so that the profile falls to half its height at offset w. With an exponent of 2
    // and a half width of 0.1, k = (√2 − 1)/0.01 = 41.4. Widths and exponents must not be zero.
    p[3] = static_cast<float>((std::pow(2.0, 1.0 / mL) - 1.0) / (wL * wL));
    p[4] = peak.ExpoLeft;
    p[5] = static_cast<float>((std::pow(2.0, 1.0 / mR) - 1.0) / (wR * wR));
    p[6] = peak.ExpoRight;
  }
  // The place of the background terms depends on the peak count, so the vector must be filled
  // again after a peak is added or deleted.
  for (int b = 0; b < 4; ++b)
    fit.Params[static_cast<std::size_t>(BackgroundParamIndex(n, b))] = fit.Background[static_cast<std::size_t>(b)];
}

// Applies Bragg's law: the sine of θ scales with the wavelength. At x0 = 60 and a wavelength ratio
// of 1.0025 the second line lies near 60.165, a factor of about 1.00276. x0 must not be 0, and the
// scaled sine must not exceed 1.
double Alpha2PositionFactor(const TProfileOptions& o, double x0) {
  return (1.0 / kDegToThetaRad) * std::asin(std::sin(x0 * kDegToThetaRad) * o.Lambda2 / o.Lambda1) / x0;
}

// The choice of function decides about the second component here; options.Doublet is read only by
// EvaluateModelBlock.
void ProfileModel(const TProfileOptions& options, float x, const float* a, float& y, float* dyda, int ma) {
  PointModel(options, false, x, a, y, dyda, ma);
}

void DoubletProfileModel(const TProfileOptions& options, float x, const float* a, float& y, float* dyda, int ma) {
  PointModel(options, true, x, a, y, dyda, ma);
}

// v and s may be the same array. The symmetric pass then sees the shapes just copied, so with both
// options set every peak ends with peak 0's left half on both sides.
void ApplyTies(const TProfileOptions& options, float* v, const float* s, int ma) {
  const int peaks = PeaksOfParamCount(ma);
  constexpr int kL = static_cast<int>(TPeakParam::KLeft), mL = static_cast<int>(TPeakParam::ExpoLeft);
  constexpr int kR = static_cast<int>(TPeakParam::KRight), mR = static_cast<int>(TPeakParam::ExpoRight);
  if (options.SameShape)
    for (int j = 0; j < peaks; ++j)
      for (int e = kL; e <= mR; ++e) PeakEntries(v, j)[e] = PeakEntries(s, 0)[e];
  if (options.Symmetric)
    for (int j = 0; j < peaks; ++j) {
      PeakEntries(v, j)[kR] = PeakEntries(s, j)[kL];
      PeakEntries(v, j)[mR] = PeakEntries(s, j)[mL];
    }
}

void EvaluateModelBlock(const TProfileOptions& o, const double* a, int ma, const TModelBlock& block) {
  const int peaks = PeakCountOf(ma);
  const int bg = BackgroundParamIndex(peaks, 0) - 1;
  const bool symmetric = o.Symmetric;
  TChunkScratch scratch;
  TChunkRows d6;
  for (int start = 0; start < block.N; start += kBlockChunk) {
    // The last chunk may be shorter: 150 points run as 64, 64 and 22.
    const int n = std::min(kBlockChunk, block.N - start);
    const double* x = block.X + start;
    double* y = block.Y + start;
    // Widened before multiplying, so a large block cannot overflow int.
    double* jac = block.Jac + static_cast<std::ptrdiff_t>(start) * block.Stride;
    std::fill(y, y + n, 0.0);
    for (int j = 0; j < peaks; ++j) {
      const double* p = PeakEntries(a, j);
      const double* shape = (o.SameShape ? PeakEntries(a, 0) : p) + static_cast<int>(TPeakParam::KLeft);
      ChunkComponent<false>(x, n, p[1], p[2], 1.0, 1.0, shape, symmetric, y, d6, scratch);
      if (o.Doublet) {
        const double rho = Alpha2PositionFactor(o, p[2]);
        ChunkComponent<true>(x, n, p[1], rho * p[2], kAlpha2HeightRatio, rho, shape, symmetric, y, d6, scratch);
      }
      // The shift by one lets the zero-based rows of d6 index the column map, which counts from 1
      // like the parameters.
      const int* col = PeakEntries(block.Column, j) + 1;
      for (int i = 0; i < n; ++i) {
        double* row = jac + static_cast<std::ptrdiff_t>(i) * block.Stride;
        // Assigned, not added: if two parameters map to the same column, the one written last
        // remains.
        for (int e = 0; e < 6; ++e) row[col[e]] = d6[e][i];
      }
    }
    const int c1 = block.Column[bg + 1], c2 = block.Column[bg + 2], c3 = block.Column[bg + 3],
              c4 = block.Column[bg + 4];
    for (int i = 0; i < n; ++i) {
      const double xi = x[i];
      // The background is added once per point, after all peaks have been summed into y.
      y[i] += a[bg + 1] * xi * xi * xi + a[bg + 2] * xi * xi + a[bg + 3] * xi + a[bg + 4];
      double* row = jac + static_cast<std::ptrdiff_t>(i) * block.Stride;
      row[c1] = xi * xi * xi;
      row[c2] = xi * xi;
      row[c3] = xi;
      row[c4] = 1.0;
    }
  }
}

}  // namespace oreval
