// Levenberg–Marquardt engine: coefficients against a plain reference, exact data, limits, ties, the singular
// system, Gauss–Jordan and the covariance sort, the allocation helpers.
#include "fit/marquardt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/arith_fault.h"

namespace oreval {
namespace {

// Joins text and caption into one string, "text|caption", so a test can compare both at once or
// assert that no notice came.
struct TNotices : TFitReporter {
  std::vector<std::string> Texts;
  void Notice(const std::string& text, const std::string& caption) override { Texts.push_back(text + "|" + caption); }
};

// The K of a Pearson VII half with half width w and exponent m: in h·(1 + K·dx²)^-m it gives h/2
// at dx = w. For w = 0.1 and m = 2, K = 0.4142 / 0.01 = 41.42, and 1.4142^-2 = 0.5. Both w and m
// must be nonzero.
float K(double w, double m) { return static_cast<float>((std::pow(2.0, 1.0 / m) - 1.0) / (w * w)); }

// A problem: points over [lo, hi], intensities from the model at `truth` (1-based vectors).
struct TProblem {
  // Entry 0 is an unused placeholder, so point i sits at index i and the number of points is
  // size() - 1.
  std::vector<float> X, Y, Sig;
  // Hands out pointers into the vectors: the problem must outlive the result, and a push_back in
  // between may leave the pointers dangling.
  TFitData Data() const { return {X.data(), Y.data(), Sig.data(), static_cast<int>(X.size()) - 1}; }
};

// Spaces the points evenly with both ends included, so n must be at least 2. For 0 to 20 with n =
// 21 the step is exactly 1.
TProblem Make(const TProfileOptions& o, const std::vector<float>& truth, double lo, double hi, int n) {
  TProblem p{{0}, {0}, {0}};
  std::vector<float> dyda(truth.size());
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(lo + (hi - lo) * i / (n - 1));
    float y = 0;
    (o.Doublet ? DoubletProfileModel : ProfileModel)(o, x, truth.data(), y, dyda.data(),
                                                     static_cast<int>(truth.size()) - 1);
    p.X.push_back(x);
    p.Y.push_back(y);
    // Counting-statistics error. The 0.001 keeps σ above zero where the intensity is 0 (σ ≈ 0.032
    // there); the weight 1/σ² would otherwise divide by zero.
    p.Sig.push_back(std::sqrt(std::fabs(y + 0.001f)));
  }
  return p;
}

// The parameter layout: entry 0 unused, then height, position, and K and exponent for each half
// (entries 3 to 6), then the background from x^3 down to the constant (7 to 10). The half widths
// differ, 0.1 and 0.15, so swapping the halves would show.
std::vector<float> OnePeak(float height = 1000, float m = 2.0f) {
  return {0, height, 30.0f, K(0.1, m), m, K(0.15, m), m, 0, 0, 0.5f, 20};
}

// The last parameter index, six per peak plus four for the background: 10 for one peak, 16 for
// two.
int Ma(const std::vector<float>& a) { return static_cast<int>(a.size()) - 1; }

nr::TNrMatrix<double> Square(int ma) { return nr::dmatrix(1, ma + 1, 1, ma + 1); }

TEST(MarquardtCoefficients, MatchThePlainSumsOnOneAndTwoThreads) {
  TProfileOptions o;
  const std::vector<float> truth = {0,    1000,  30.0f,  K(0.1, 2),    2,    K(0.15, 1.5),
                                    1.5,  700,   30.4f,  K(0.12, 1.8), 1.8f, K(0.1, 2.5),
                                    2.5f, 1e-4f, -1e-3f, 0.5f,         20};
  auto start = truth;
  start[2] += 0.02f;  // residuals that are not zero
  start[8] *= 0.9f;
  const int ma = Ma(truth);
  for (const int ndata : {50, 6000}) {
    const TProblem p = Make(o, truth, 29, 31.5, ndata);
    for (const std::vector<int16_t>& ia :
         {std::vector<int16_t>(ma + 1, 1), std::vector<int16_t>{0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1}}) {
      // The reference: the model at each point, double sums in the compressed order.
      int mfit = 0;
      for (int j = 1; j <= ma; ++j) mfit += ia[j] != 0;
      std::vector<std::vector<double>> ref(mfit + 1, std::vector<double>(mfit + 1, 0));
      std::vector<double> refBeta(mfit + 1, 0);
      double refChisq = 0;
      std::vector<float> dyda(ma + 1);
      for (int i = 1; i <= p.Data().Ndata; ++i) {
        float ym = 0;
        ProfileModel(o, p.X[i], start.data(), ym, dyda.data(), ma);
        const double dy = p.Y[i] - static_cast<double>(ym), w = 1.0 / (double(p.Sig[i]) * p.Sig[i]);
        for (int j = 1, l = 0; j <= ma; ++j) {
          if (!ia[j]) continue;
          ++l;
          for (int k = 1, m = 0; k <= j; ++k)
            if (ia[k]) ref[l][++m] += w * dyda[j] * dyda[k];
          refBeta[l] += dy * w * dyda[j];
        }
        refChisq += dy * dy * w;
      }
      for (const int threads : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "ndata " << ndata << " mfit " << mfit << " threads " << threads);
        TFitOptions eo;
        eo.Threads = threads;
        auto alpha = Square(ma);
        std::vector<double> beta(ma + 1);
        float chisq = 0;
        TFitQuality q;
        ClearFloatingPointFlags();
        MarquardtCoefficients(p.Data(), start.data(), ia.data(), ma, alpha, beta.data(), chisq, eo, q);
        EXPECT_NEAR(chisq, refChisq, 1e-4 * refChisq);
        for (int l = 1; l <= mfit; ++l) {
          EXPECT_NEAR(beta[l], refBeta[l], 1e-4 * std::fabs(refBeta[l]) + 1e-9) << l;
          for (int m = 1; m <= l; ++m) {
            EXPECT_NEAR(alpha[l][m], ref[l][m], 1e-4 * std::fabs(ref[l][m]) + 1e-9) << l << "," << m;
            EXPECT_EQ(alpha[m][l], alpha[l][m]);
          }
        }
      }
    }
  }
}

TEST(MarquardtCoefficients, ExactDataGivesReliability100) {
  TProfileOptions o;
  // A straight line at small integers is reproduced exactly.
  std::vector<float> line = {0, 0, 0, 0.5f, 3};  // no peaks
  // y = 0.5·x + 3 gives whole and half numbers, such as 6.5 at x = 7, which a float holds without
  // rounding. That is why the checks below can demand equality.
  const TProblem p = Make(o, line, 0, 20, 21);
  std::vector<int16_t> ia = {0, 0, 0, 1, 1};
  auto alpha = Square(4);
  std::vector<double> beta(5);
  // Starts at an impossible value, so the 0 expected below must have been written by the call.
  float chisq = -1;
  TFitQuality q;
  MarquardtCoefficients(p.Data(), line.data(), ia.data(), 4, alpha, beta.data(), chisq, {}, q);
  EXPECT_EQ(chisq, 0.0f);
  EXPECT_EQ(q.Reliability, 100.0f);
  EXPECT_EQ(q.ResidualError, 0.0f);

  // A peak: as exact as float intensities allow.
  const auto truth = OnePeak();
  const TProblem peak = Make(o, truth, 29, 31, 200);
  std::vector<int16_t> all(truth.size(), 1);
  auto peakAlpha = Square(Ma(truth));
  std::vector<double> peakBeta(truth.size());
  MarquardtCoefficients(peak.Data(), truth.data(), all.data(), Ma(truth), peakAlpha, peakBeta.data(), chisq, {}, q);
  EXPECT_NEAR(q.Reliability, 100.0f, 1e-4);
  EXPECT_NEAR(q.ResidualError, 0.0f, 1e-5);
}

struct TStepper {
  TMarquardtState State;
  TNotices Dialog;
  nr::TNrMatrix<double> Covar, Alpha;
  float Chisq = 0;
  double Lambda = -1;
  TFitOptions Options;
  explicit TStepper(int ma) : Covar(Square(ma)), Alpha(Square(ma)) {}
  void Step(const TProblem& p, std::vector<float>& a, const std::vector<int16_t>& ia) {
    MarquardtStep(State, Dialog, p.Data(), a.data(), ia.data(), Ma(a), Covar, Alpha, Chisq, Options, Lambda);
  }
};

TEST(MarquardtStep, TrialOutsideTheExponentLimitIsRejected) {
  TProfileOptions o;
  const TProblem p = Make(o, OnePeak(1000, 1.2f), 29, 31, 200);
  auto a = OnePeak(1000, 1.25f);  // the step wants a lower exponent
  std::vector<int16_t> ia(a.size(), 0);
  ia[4] = ia[6] = 1;
  TStepper s(Ma(a));
  s.Options.MinimumPearsonExponent = 1.2499f;
  const auto before = a;
  s.Step(p, a, ia);  // the initialising call makes its first trial too
  const float chisq = s.Chisq;
  EXPECT_EQ(a, before);
  EXPECT_EQ(s.Lambda, static_cast<double>(0.001f * 25));
  s.Step(p, a, ia);
  EXPECT_EQ(a, before);
  EXPECT_EQ(s.Chisq, chisq);
  EXPECT_EQ(s.Lambda, static_cast<double>(0.001f * 25 * 25));

  s.Options.MinimumPearsonExponent = 0.8f;  // the same direction is now allowed and accepted
  s.Step(p, a, ia);
  EXPECT_LT(a[4], before[4]);
  EXPECT_LT(s.Chisq, chisq);
  EXPECT_EQ(s.Lambda, static_cast<double>(0.001f * 25));
  EXPECT_TRUE(s.Dialog.Texts.empty());
}

TEST(MarquardtStep, AcceptedStepKeepsSharedShapesTied) {
  TProfileOptions o;
  const std::vector<float> truth = {0,         1000, 30,         K(0.1, 2), 2, K(0.15, 2), 2,    800, 30.6f,
                                    K(0.1, 2), 2,    K(0.15, 2), 2,         0, 0,          0.5f, 20};
  const TProblem p = Make(o, truth, 29, 31.5, 300);
  auto a = truth;
  a[3] *= 1.3f;
  a[6] = 2.4f;
  a[9] = 7;  // peak 2's shape entries: overwritten by the ties
  std::vector<int16_t> ia(a.size(), 1);
  // Tied entries are not free parameters; they get their values from entries 3 to 6 and must stay
  // out of the system that is solved.
  for (int e = 9; e <= 12; ++e) ia[e] = 0;
  TStepper s(Ma(a));
  s.Options.Model.SameShape = true;
  s.Step(p, a, ia);
  // Taken after the initialising call, so the ASSERT below proves that the second call itself
  // moved the parameters. Without that, the tie check could pass on values left from earlier.
  const auto before = a;
  s.Step(p, a, ia);
  ASSERT_NE(a, before) << "the step was not accepted";
  // Peak 2's entries lie six further on: 3 pairs with 9, and 6 with 12.
  for (int e = 3; e <= 6; ++e) EXPECT_EQ(a[6 + e], a[e]) << e;
}

// The model is linear in the constant, so a lightly damped step almost reaches the minimum. With λ
// = 0.001 the error of 15 shrinks to about 15 · 0.001 / 1.001 ≈ 0.015, and later steps take it
// below 1e-3.
TEST(MarquardtStep, OnlyTheRefinedConstantMoves) {
  TProfileOptions o;
  const TProblem p = Make(o, OnePeak(), 29, 31, 100);
  auto a = OnePeak();
  a[10] = 35;
  std::vector<int16_t> ia(a.size(), 0);
  ia[10] = 1;
  TStepper s(Ma(a));
  s.Step(p, a, ia);
  for (int k = 0; k < 3; ++k) {
    const auto before = a;
    s.Step(p, a, ia);
    // Held parameters must stay bit for bit the same, hence equality without a tolerance.
    for (int j = 1; j < 10; ++j) EXPECT_EQ(a[j], before[j]) << j;
  }
  EXPECT_NEAR(a[10], 20, 1e-3);
}

// With height 0 the derivative by position is 0 at each point, so its row and column in the matrix
// are zero. Scaling the diagonal by 1 + λ leaves a zero there, and the elimination finds no pivot.
TEST(MarquardtStep, ParameterWithoutInfluenceIsASingularSystem) {
  TProfileOptions o;
  const TProblem p = Make(o, OnePeak(), 29, 31, 100);
  auto a = OnePeak(0.0f);  // a peak of height 0: its position acts nowhere
  std::vector<int16_t> ia(a.size(), 0);
  ia[2] = ia[10] = 1;
  TStepper s(Ma(a));
  ClearFloatingPointFlags();
  EXPECT_THROW(s.Step(p, a, ia), ArithmeticFault);
  EXPECT_EQ(s.Dialog.Texts, std::vector<std::string>{"gaussj error 2|nix"});
  // Leaves no sticky flag behind for tests that run later in the same process.
  ClearFloatingPointFlags();
}

TEST(MarquardtStep, InitialisationCaptionsAndCovarianceCall) {
  TProfileOptions o;
  const TProblem p = Make(o, OnePeak(), 29, 31, 100);
  auto a = OnePeak();
  std::vector<int16_t> ia(a.size(), 1);
  ia[1] = ia[2] = ia[3] = ia[5] = 0;  // refine the exponents, x and the constant
  ia[7] = ia[8] = 0;
  struct TCaptions : TFitReporter {
    std::vector<std::string> Seen;
    void Caption(const std::string& c, bool flashing) override { Seen.push_back(c + (flashing ? "*" : "")); }
  } dialog;
  auto covar = Square(Ma(a)), alpha = Square(Ma(a));
  float chisq = 0;
  double lambda = -1;
  TMarquardtState st;
  MarquardtStep(st, dialog, p.Data(), a.data(), ia.data(), Ma(a), covar, alpha, chisq, {}, lambda);
  EXPECT_EQ(dialog.Seen, (std::vector<std::string>{"Preparing may take a while ...*", "Fitting State"}));
  EXPECT_EQ(st.mfit, 4);
  lambda = 0;
  MarquardtStep(st, dialog, p.Data(), a.data(), ia.data(), Ma(a), covar, alpha, chisq, {}, lambda);
  EXPECT_TRUE(st.trial.Empty());
  // The covariance sits at the refined parameters' own places; held rows and columns are zero.
  for (int j = 1; j <= Ma(a); ++j) {
    if (ia[j]) {
      EXPECT_GT(covar[j][j], 0) << j;
    } else {
      for (int k = 1; k <= Ma(a); ++k) EXPECT_EQ(covar[j][k], 0) << j << "," << k;
    }
  }
  EXPECT_NEAR(covar[4][6], covar[6][4], 1e-9 * std::fabs(covar[4][6]));
}

// gaussj works in place: a becomes the inverse and each column of b its solution. The untouched m
// is therefore kept for the checks.
TEST(Gaussj, SolvesAndInverts) {
  auto a = nr::dmatrix(1, 3, 1, 3), b = nr::dmatrix(1, 3, 1, 2);
  const double m[3][3] = {{0, 2, 1}, {1, 1, 0}, {3, 0, 4}};  // a zero first pivot forces pivoting
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) a[r][c] = m[r - 1][c - 1];
  // Right-hand sides for the solutions (1, 2, 3) and (−1, 0, 2).
  const double x[2][3] = {{1, 2, 3}, {-1, 0, 2}};
  // Column s of b is m times solution s; for (1, 2, 3) that gives 7, 3 and 15.
  for (int r = 1; r <= 3; ++r)
    for (int s = 1; s <= 2; ++s)
      b[r][s] = m[r - 1][0] * x[s - 1][0] + m[r - 1][1] * x[s - 1][1] + m[r - 1][2] * x[s - 1][2];
  TNotices notices;
  gaussj(a, 3, b, 2, notices);
  for (int r = 1; r <= 3; ++r)
    for (int s = 1; s <= 2; ++s) EXPECT_NEAR(b[r][s], x[s - 1][r - 1], 1e-12);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) {
      double product = 0;
      for (int k = 1; k <= 3; ++k) product += m[r - 1][k - 1] * a[k][c];
      EXPECT_NEAR(product, r == c ? 1 : 0, 1e-12);
    }
  EXPECT_TRUE(notices.Texts.empty());
}

TEST(NrArrays, RangesAndFailures) {
  auto v = nr::vector(5);
  ASSERT_FALSE(v.Empty());
  v[0] = v[6] = 1;  // the allocation holds entries 0 and nh + 1
  // Both bounds are inclusive and may be negative. Base() is shifted so that it takes the same
  // indices as the array.
  auto d = nr::dvector(-2, 2);
  d[-2] = 3;
  EXPECT_EQ(d.Base()[-2], 3);
  auto m = nr::matrix(0, 2, 1, 4);
  m[2][4] = 5;
  EXPECT_EQ(m[2][4], 5);

  // 2^62 doubles need 2^65 bytes, more than a 64-bit size can hold. The request must come back
  // empty with its message recorded, not wrap round to a small block.
  EXPECT_TRUE(nr::dvector(1, 1L << 62).Empty());
  EXPECT_EQ(nr::LastNumericalError(), "allocation failure in dvector()");
  EXPECT_TRUE(nr::dmatrix(1, 2, 1, 1L << 61).Empty());
  EXPECT_EQ(nr::LastNumericalError(), "allocation failure 2 in matrix()");
  // An upper bound below the lower one gives an array that Require refuses just like a failed
  // allocation.
  auto empty = nr::dvector(1, 0);
  EXPECT_THROW(nr::Require(empty), nr::AllocationFailure);
}

}  // namespace
}  // namespace oreval
