// Levenberg–Marquardt steps, coefficient evaluation (two cores, vectorised normal matrix), Gauss–Jordan.
#include "fit/marquardt.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "core/arith_fault.h"
#include "fit/vector_clones.h"

namespace oreval {

namespace {

// Improves a parameter vector by damped least squares, one trial step per call. MarquardtStep
// copies the curvature and gradient of the current point, raises the diagonal by lambda, has
// gaussj solve for the step and evaluates the trial through MarquardtCoefficients. A lower χ²
// makes the trial the new point and shrinks lambda; otherwise the old point stays and lambda
// grows. TMarquardtState carries gradient, χ² and buffers between calls, so a pass must start with
// a negative lambda and end with a zero one. An evaluation sends the points in chunks through
// model, weighting and matrix sums.
constexpr int kChunk = 64;            // points evaluated and accumulated together
constexpr double kSplitWork = 1.5e6;  // ndata × (mfit+1)² above which the points go to two threads
constexpr int kFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

typedef double v4d __attribute__((vector_size(32)));
// Alignment 8 allows a load from any double of a row. A plain v4d would promise 32-byte alignment,
// which the row and column offsets do not give.
typedef double v4du __attribute__((vector_size(32), aligned(8)));

// One thread's share: its Jacobian chunk, model values and partial sums.
struct TPart {
  std::vector<double> Jac;    // kChunk rows of Stride
  std::vector<double> Model;  // kChunk
  std::vector<double> S;      // Mpad × Mpad, lower triangle of Jᵀ·J with the residual as column mfit
  double SumDy = 0, SumY = 0, SumDy2 = 0, SumY2 = 0;
  bool Fault = false;
};

// S += Jᵀ·J over the chunk's first mpad columns, lower 4 × 8 tiles (the Jacobian rows are already weighted).
OREVAL_VECTOR_CLONES
void AccumulateNormalMatrix(const double* jac, int n, int stride, int mpad, double* s) {
  for (int r0 = 0; r0 < mpad; r0 += 4) {
    // Tiles start at multiples of 8 up to r0, so rows 8 to 11 take columns 0 to 15. This covers
    // the lower triangle and only part of the upper one, so S may be read only where column ≤ row.
    // mpad must be a multiple of 8, or the last tile would run past the row.
    for (int c0 = 0; c0 <= r0; c0 += 8) {
      v4d a00 = {}, a01 = {}, a10 = {}, a11 = {}, a20 = {}, a21 = {}, a30 = {}, a31 = {};
      for (int i = 0; i < n; ++i) {
        const double* row = jac + static_cast<std::ptrdiff_t>(i) * stride;
        const v4d b0 = *reinterpret_cast<const v4du*>(row + c0);
        const v4d b1 = *reinterpret_cast<const v4du*>(row + c0 + 4);
        const double r0v = row[r0], r1v = row[r0 + 1], r2v = row[r0 + 2], r3v = row[r0 + 3];
        a00 += r0v * b0;
        a01 += r0v * b1;
        a10 += r1v * b0;
        a11 += r1v * b1;
        a20 += r2v * b0;
        a21 += r2v * b1;
        a30 += r3v * b0;
        a31 += r3v * b1;
      }
      const v4d acc[4][2] = {{a00, a01}, {a10, a11}, {a20, a21}, {a30, a31}};
      for (int rr = 0; rr < 4; ++rr) {
        double* out = s + static_cast<std::ptrdiff_t>(r0 + rr) * mpad + c0;
        for (int q = 0; q < 4; ++q) {
          out[q] += acc[rr][0][q];
          out[q + 4] += acc[rr][1][q];
        }
      }
    }
  }
}

// Residuals and quality sums of a chunk; weights the Jacobian rows by 1/σ and puts the weighted residual in
// column mfit, clearing the padding up to mpad.
OREVAL_VECTOR_CLONES
void WeightChunk(double* jac, int n, int stride, int mfit, int mpad, const double* y, const double* invSig,
                 const double* model, TPart& part) {
  double sdy = 0, sy = 0, sdy2 = 0, sy2 = 0;
  for (int i = 0; i < n; ++i) {
    const double dy = y[i] - model[i];
    // These four sums stay unweighted because the quality figures compare plain counts; χ² gets
    // its weights through column mfit.
    sdy += dy;
    sy += y[i];
    sdy2 += dy * dy;
    sy2 += y[i] * y[i];
    double* row = jac + static_cast<std::ptrdiff_t>(i) * stride;
    const double w = invSig[i];
    for (int l = 0; l < mfit; ++l) row[l] *= w;
    // With the residual as one more column, JᵀJ also yields the gradient in row mfit and χ² in the
    // last diagonal cell: weighted residuals 3 and 4 give 25 there.
    row[mfit] = dy * w;
    // The tiles multiply the padding columns too, so values left from an earlier layout must not
    // remain in them.
    for (int l = mfit + 1; l < mpad; ++l) row[l] = 0.0;
  }
  part.SumDy += sdy;
  part.SumY += sy;
  part.SumDy2 += sdy2;
  part.SumY2 += sy2;
}

}  // namespace

struct TCoefficientScratch {
  const float* SourceX = nullptr;
  const float* SourceY = nullptr;
  const float* SourceSig = nullptr;
  // No point count is negative one in a valid fit, so a fresh scratch does not pass for one
  // already filled.
  int Ndata = -1;
  std::vector<double> X, Y, InvSig;  // 0-based copies of the fit points
  std::vector<int> Column;           // 1..ma: Jacobian column of each parameter
  std::vector<double> A;             // 1..ma in double
  int Mfit = 0, Mpad = 0, Stride = 0;
  TPart Parts[2];
};

void TCoefficientScratchDeleter::operator()(TCoefficientScratch* s) const { delete s; }

namespace {

void Prepare(TCoefficientScratch& sc, const TFitData& data, const float* a, const int16_t* ia, int ma) {
  // The copies are renewed only when a pointer or the count changes. Points altered in place
  // behind the same pointers go unnoticed, so they must stay fixed until the scratch is reset.
  if (sc.SourceX != data.X || sc.SourceY != data.Y || sc.SourceSig != data.Sig || sc.Ndata != data.Ndata) {
    const auto n = static_cast<std::size_t>(std::max(data.Ndata, 0));
    sc.X.resize(n);
    sc.Y.resize(n);
    sc.InvSig.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      sc.X[i] = data.X[i + 1];
      sc.Y[i] = data.Y[i + 1];
      // A sigma of zero raises the divide-by-zero flag here, on the calling thread, where the
      // check at the end of the evaluation looks for it.
      sc.InvSig[i] = 1.0 / static_cast<double>(data.Sig[i + 1]);
    }
    sc.SourceX = data.X;
    sc.SourceY = data.Y;
    sc.SourceSig = data.Sig;
    sc.Ndata = data.Ndata;
  }
  int mfit = 0;
  for (int p = 1; p <= ma; ++p)
    if (ia[p]) ++mfit;
  sc.Mfit = mfit;
  // Rounds mfit + 1 up to a multiple of 8, the tile width: 7 free parameters give 8 columns, 8
  // give 16.
  sc.Mpad = (mfit + 1 + 7) / 8 * 8;
  sc.Stride = sc.Mpad + 4;  // the last four columns take the derivatives of held parameters
  // Every parameter starts at column Mpad, outside the summed columns, and the loop below gives
  // the free ones 0..mfit−1 in order. Held parameters thus share a place that is neither weighted
  // nor added to S.
  sc.Column.assign(static_cast<std::size_t>(ma) + 1, sc.Mpad);
  for (int p = 1, l = 0; p <= ma; ++p)
    if (ia[p]) sc.Column[static_cast<std::size_t>(p)] = l++;
  sc.A.resize(static_cast<std::size_t>(ma) + 1);
  for (int p = 1; p <= ma; ++p) sc.A[static_cast<std::size_t>(p)] = a[p];
  for (TPart& part : sc.Parts) {
    part.Jac.resize(static_cast<std::size_t>(kChunk) * static_cast<std::size_t>(sc.Stride));
    part.Model.resize(kChunk);
    // Both parts are zeroed on every evaluation, because the chunks only add to them.
    part.S.assign(static_cast<std::size_t>(sc.Mpad) * static_cast<std::size_t>(sc.Mpad), 0.0);
    part.SumDy = part.SumY = part.SumDy2 = part.SumY2 = 0;
    part.Fault = false;
  }
}

void AccumulateRange(TCoefficientScratch& sc, TPart& part, const TProfileOptions& options, int ma, int begin, int end) {
  // The order within a chunk matters: the model fills Jac and Model, weighting changes the rows in
  // place, and only then may the matrix be summed. The next chunk reuses both buffers, so what
  // must last is kept in S and the four sums.
  for (int c = begin; c < end; c += kChunk) {
    const int n = std::min(kChunk, end - c);
    const TModelBlock block{sc.X.data() + c, n, part.Model.data(), part.Jac.data(), sc.Stride, sc.Column.data()};
    EvaluateModelBlock(options, sc.A.data(), ma, block);
    WeightChunk(part.Jac.data(), n, sc.Stride, sc.Mfit, sc.Mpad, sc.Y.data() + c, sc.InvSig.data() + c,
                part.Model.data(), part);
    AccumulateNormalMatrix(part.Jac.data(), n, sc.Stride, sc.Mpad, part.S.data());
  }
}

}  // namespace

void MarquardtCoefficients(const TFitData& data, const float* a, const int16_t* ia, int ma,
                           nr::TNrMatrix<double>& alpha, double* beta, float& chisq, const TFitOptions& options,
                           TFitQuality& quality, TCoefficientScratchPtr& scratch) {
  if (!scratch) scratch.reset(new TCoefficientScratch);
  TCoefficientScratch& sc = *scratch;
  Prepare(sc, data, a, ia, ma);
  const int ndata = std::max(data.Ndata, 0);
  const int mfit = sc.Mfit;
  const double work = static_cast<double>(ndata) * (mfit + 1) * (mfit + 1);
  const bool split = options.Threads != 1 && work > kSplitWork && ndata >= 2 * kChunk;
  if (split) {
    const int half = (ndata / 2 + kChunk - 1) / kChunk * kChunk;
    std::thread worker([&] {
      std::feclearexcept(kFaultFlags);
      AccumulateRange(sc, sc.Parts[1], options.Model, ma, half, ndata);
      sc.Parts[1].Fault = std::fetestexcept(kFaultFlags) != 0;
    });
    AccumulateRange(sc, sc.Parts[0], options.Model, ma, 0, half);
    worker.join();
    if (sc.Parts[1].Fault) throw ArithmeticFault();
    const std::size_t cells = sc.Parts[0].S.size();
    for (std::size_t c = 0; c < cells; ++c) sc.Parts[0].S[c] += sc.Parts[1].S[c];
    sc.Parts[0].SumDy += sc.Parts[1].SumDy;
    sc.Parts[0].SumY += sc.Parts[1].SumY;
    sc.Parts[0].SumDy2 += sc.Parts[1].SumDy2;
    sc.Parts[0].SumY2 += sc.Parts[1].SumY2;
  } else {
    AccumulateRange(sc, sc.Parts[0], options.Model, ma, 0, ndata);
  }
  const TPart& total = sc.Parts[0];
  const auto at = [&](int r, int c) { return total.S[static_cast<std::size_t>(r) * sc.Mpad + c]; };
  for (int l = 0; l < mfit; ++l) {
    for (int k = 0; k <= l; ++k) alpha[l + 1][k + 1] = at(l, k);
    beta[l + 1] = at(mfit, l);
  }
  for (int l = 1; l <= mfit; ++l)
    for (int k = 1; k < l; ++k) alpha[k][l] = alpha[l][k];
  chisq = static_cast<float>(at(mfit, mfit));
  quality.Reliability = static_cast<float>(100.0 - 100.0 * std::sqrt(std::fabs(total.SumDy2 / total.SumY2)));
  quality.ResidualError = static_cast<float>(100.0 * total.SumDy / total.SumY);
  CheckFloatingPoint();
}

void MarquardtCoefficients(const TFitData& data, const float* a, const int16_t* ia, int ma,
                           nr::TNrMatrix<double>& alpha, double* beta, float& chisq, const TFitOptions& options,
                           TFitQuality& quality) {
  TCoefficientScratchPtr scratch;
  MarquardtCoefficients(data, a, ia, ma, alpha, beta, chisq, options, quality, scratch);
}

void gaussj(nr::TNrMatrix<double>& a, int n, nr::TNrMatrix<double>& b, int m, TFitReporter& notices) {
  // ipiv counts how often a column has served as pivot; indxr and indxc record each pivot's
  // original row and column for the final reordering.
  auto indxc = nr::ivector(n + 1), indxr = nr::ivector(n + 1), ipiv = nr::ivector(n + 1);
  nr::Require(indxc), nr::Require(indxr), nr::Require(ipiv);
  for (int j = 1; j <= n; ++j) ipiv[j] = 0;
  int irow = 1, icol = 1;
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        if (ipiv[k] == 0) {
          // With >= even an all-zero remainder selects an entry, which then reaches the zero-pivot
          // test below. Among equal magnitudes the last one wins.
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            irow = j;
            icol = k;
          }
        } else if (ipiv[k] > 1) {
          // A column pivoted twice means a singular system. The notice keeps its traditional German text
          // ("error in the minimiser", caption "nothing") so users can match it with their old records;
          // the elimination carries on as it always did.
          notices.Notice("Fehler in marqmin", "nix");
        }
      }
    }
    ++ipiv[icol];
    // Only rows are exchanged, to bring the pivot onto the diagonal. The matching column exchange
    // is left implicit, which already puts the solutions in b in the right order.
    if (irow != icol) {
      for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
      for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
    }
    indxr[i] = static_cast<int16_t>(irow);
    indxc[i] = static_cast<int16_t>(icol);
    if (a[icol][icol] == 0.0) {
      notices.Notice("gaussj error 2", "nix");
      throw ArithmeticFault();  // the division by the zero pivot
    }
    const double pivinv = 1.0 / a[icol][icol];
    // The 1 stands for the identity column that the inverse replaces in place. For a = 4 and b = 8
    // the scaling leaves a = 0.25 and b = 2.
    a[icol][icol] = 1.0;
    for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
    for (int l = 1; l <= m; ++l) b[icol][l] *= pivinv;
    for (int ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const double dum = a[ll][icol];
      // Cleared after its value is saved in dum, so the subtraction leaves the inverse's entry
      // here instead of a plain zero.
      a[ll][icol] = 0.0;
      for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
      for (int l = 1; l <= m; ++l) b[ll][l] -= b[icol][l] * dum;
    }
  }
  // Undoes the implicit column exchanges on the inverse, last one first, since later exchanges
  // were made on top of earlier ones.
  for (int l = n; l >= 1; --l) {
    if (indxr[l] == indxc[l]) continue;
    for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
  }
}

void SortCovariance(nr::TNrMatrix<double>& covar, int ma, const int16_t* ia, int mfit) {
  for (int i = mfit + 1; i <= ma; ++i)
    for (int j = 1; j <= i; ++j) covar[i][j] = covar[j][i] = 0.0;
  int k = mfit;
  // Runs downwards because the target j is never below k. With parameters 2 and 3 free, slot 2
  // moves to 3 and then slot 1 to 2; going upwards would displace slot 2 before it was moved. mfit
  // must equal the number of nonzero ia entries.
  for (int j = ma; j >= 1; --j) {
    if (!ia[j]) continue;
    for (int i = 1; i <= ma; ++i) std::swap(covar[i][k], covar[i][j]);
    for (int i = 1; i <= ma; ++i) std::swap(covar[k][i], covar[j][i]);
    --k;
  }
}

// Dropping the scratch also makes the next pass copy its points afresh. Quality, Evaluations,
// chisqOld and mfit stay readable.
void MarquardtRelease(TMarquardtState& state) {
  state.trial.Release();
  state.beta.Release();
  state.delta.Release();
  state.rhs.Release();
  state.Scratch.reset();
}

namespace {

constexpr const char* kCauseStart =
    "the model is not finite at the starting parameters (an overflow or an undefined value)";
constexpr const char* kCauseEquations = "the normal equations hold values that are not finite";
constexpr const char* kCauseSingular =
    "the normal equations are singular: a refined parameter has no influence on the fit";

double NextLambda(double lambda, bool accepted) {
  const double next = accepted ? lambda / kLambdaFactor : lambda * kLambdaFactor;
  return std::clamp(static_cast<double>(static_cast<float>(next)), kMinimumLambda, kMaximumLambda);
}

bool AllFinite(const float* v, int n) {
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

bool EquationsFinite(const nr::TNrMatrix<double>& m, const nr::TNrMatrix<double>& rhs, int n) {
  for (int l = 1; l <= n; ++l) {
    if (!std::isfinite(rhs[l][1])) return false;
    for (int k = 1; k <= n; ++k)
      if (!std::isfinite(m[l][k])) return false;
  }
  return true;
}

// The evaluation of a trial: false when the model overflows or is undefined there (the flags are left clear).
bool EvaluateTrial(TMarquardtState& st, const TFitData& data, const int16_t* ia, int ma, nr::TNrMatrix<double>& covar,
                   float& chisq, const TFitOptions& options) {
  const TFitQuality before = st.Quality;
  try {
    MarquardtCoefficients(data, st.trial.Base(), ia, ma, covar, st.delta.Base(), chisq, options, st.Quality,
                          st.Scratch);
    if (std::isfinite(chisq) && std::isfinite(st.Quality.Reliability)) return true;
  } catch (const ArithmeticFault&) {
    ClearFloatingPointFlags();
  }
  st.Quality = before;
  return false;
}

}  // namespace

void MarquardtStep(TMarquardtState& st, TFitReporter& dialog, const TFitData& data, float* a, const int16_t* ia, int ma,
                   nr::TNrMatrix<double>& covar, nr::TNrMatrix<double>& alpha, float& chisq, const TFitOptions& options,
                   double& lambda) {
  ApplyTies(options.Model, a, a, ma);
  if (lambda < 0) {
    st.trial = nr::vector(ma);
    nr::Require(st.trial);
    st.beta = nr::dvector(1, ma);
    nr::Require(st.beta);
    st.delta = nr::dvector(1, ma);
    nr::Require(st.delta);
    int mfit = 0;
    for (int j = 1; j <= ma; ++j)
      if (ia[j]) ++mfit;
    st.mfit = mfit;
    st.rhs = nr::dmatrix(1, std::max(mfit, 1), 1, 1);
    nr::Require(st.rhs);
    lambda = kInitialLambda;
    dialog.Caption(kCaptionPreparing, true);
    try {
      MarquardtCoefficients(data, a, ia, ma, alpha, st.beta.Base(), chisq, options, st.Quality, st.Scratch);
    } catch (const ArithmeticFault&) {
      throw ArithmeticFault(kCauseStart);
    }
    if (!std::isfinite(chisq)) throw ArithmeticFault(kCauseStart);
    ++st.Evaluations;
    st.chisqOld = chisq;
    for (int j = 1; j <= ma; ++j) st.trial[j] = a[j];
    ApplyTies(options.Model, st.trial.Base(), a, ma);
    dialog.Caption(kCaptionFitting, false);
  }
  const int mfit = st.mfit;
  for (int l = 1; l <= mfit; ++l) {
    for (int k = 1; k <= mfit; ++k) covar[l][k] = alpha[l][k];
    covar[l][l] = alpha[l][l] * (1.0 + lambda);
    st.rhs[l][1] = st.beta[l];
  }
  if (!EquationsFinite(covar, st.rhs, mfit)) throw ArithmeticFault(kCauseEquations);
  try {
    gaussj(covar, mfit, st.rhs, 1, dialog);
  } catch (const ArithmeticFault&) {
    throw ArithmeticFault(kCauseSingular);
  }
  // A nearly singular system may overflow in the solution: that step is rejected below, not a fault.
  ClearFloatingPointFlags();
  for (int l = 1; l <= mfit; ++l) st.delta[l] = st.rhs[l][1];
  if (lambda == 0) {
    SortCovariance(covar, ma, ia, mfit);
    MarquardtRelease(st);
    return;
  }
  for (int j = 1, l = 0; j <= ma; ++j)
    if (ia[j]) st.trial[j] = static_cast<float>(a[j] + st.delta[++l]);
  ClearFloatingPointFlags();
  const bool inLimits =
      AllFinite(st.trial.Base(), ma) && WithinParameterLimits(st.trial.Base(), ma, options.MinimumPearsonExponent);
  bool evaluated = false;
  if (inLimits) {
    evaluated = EvaluateTrial(st, data, ia, ma, covar, chisq, options);
    ++st.Evaluations;
  }
  if (!evaluated || chisq >= st.chisqOld) {
    lambda = NextLambda(lambda, false);
    chisq = st.chisqOld;
    return;
  }
  lambda = NextLambda(lambda, true);
  st.chisqOld = chisq;
  for (int l = 1; l <= mfit; ++l) {
    for (int k = 1; k <= mfit; ++k) alpha[l][k] = covar[l][k];
    st.beta[l] = st.delta[l];
  }
  for (int j = 1; j <= ma; ++j)
    if (ia[j]) a[j] = st.trial[j];
  ApplyTies(options.Model, a, st.trial.Base(), ma);
}

}  // namespace oreval
