// Profile model: worked values, derivatives against finite differences, doublet continuity, block evaluation,
// ties and the profile-option commands.
#include "fit/profile_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/commands.h"
#include "fit/profile_options.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;

// Checks the peak model in two forms, a point version in float and a block version in double, and
// then the commands that set its options. Params builds a flat vector with six entries per peak
// followed by four background terms, and Value and BlockValue evaluate it. The block version
// serves as the reference: its derivatives are held against finite differences, and the point
// version's against it. The command tests work on a Workspace instead and read back flags, values
// and menu updates. Here k is chosen so that (1 + k·w²)^−m is one half at distance w.
float K(double w, double m) { return static_cast<float>((std::pow(2.0, 1.0 / m) - 1.0) / (w * w)); }

// 1-based parameter vector for peaks given as (I, x0, wL, mL, wR, mR) plus background.
std::vector<float> Params(std::initializer_list<std::array<double, 6>> peaks, std::array<float, 4> bg = {0, 0, 0, 0}) {
  // Entry 0 is a dummy that makes the indices 1-based. Peak j, counted from 0, fills 6j+1 to 6j+6,
  // so with two peaks the background sits at 13 to 16.
  std::vector<float> a(1);
  for (const auto& p : peaks)
    for (float v : {float(p[0]), float(p[1]), K(p[2], p[3]), float(p[3]), K(p[4], p[5]), float(p[5])}) a.push_back(v);
  a.insert(a.end(), bg.begin(), bg.end());
  return a;
}

// Number of parameters without the dummy entry 0.
int Ma(const std::vector<float>& a) { return static_cast<int>(a.size()) - 1; }

float Value(const TProfileOptions& o, const std::vector<float>& a, double x) {
  // Sized like the parameters because the point model writes derivatives at the same 1-based
  // indices; they are dropped here.
  std::vector<float> dyda(a.size());
  float y = 0;
  (o.Doublet ? DoubletProfileModel : ProfileModel)(o, static_cast<float>(x), a.data(), y, dyda.data(), Ma(a));
  return y;
}

// The block evaluator in double: y and all derivatives at one point.
double BlockValue(const TProfileOptions& o, const std::vector<double>& a, double x,
                  std::vector<double>* dyda = nullptr) {
  const int ma = static_cast<int>(a.size()) - 1;
  std::vector<int> column(a.size());
  // Parameter p goes to column p − 1, so the derivatives come back 0-based, unlike those of the
  // point model.
  for (int p = 1; p <= ma; ++p) column[static_cast<std::size_t>(p)] = p - 1;
  std::vector<double> jac(a.size());
  double y = 0;
  EvaluateModelBlock(o, a.data(), ma, TModelBlock{&x, 1, &y, jac.data(), ma, column.data()});
  if (dyda) *dyda = jac;
  return y;
}

TEST(ProfileModel, WorkedValuesOfOnePeak) {
  TProfileOptions o;
  // At one half width from the centre the peak is at 500, and the constant background of 7 makes
  // it 507; at the centre it is 1007.
  const auto a = Params({{1000, 30, 0.1, 2, 0.1, 2}}, {0, 0, 0, 7});
  // Within what float angles and parameters allow.
  EXPECT_NEAR(Value(o, a, 30.1), 507, 5e-3);
  EXPECT_NEAR(Value(o, a, 29.9), 507, 5e-3);
  EXPECT_NEAR(Value(o, a, 30.0), 1007, 5e-3);

  // Symmetric: the right half's w = 0.2 is ignored, the left half's 0.1 applies on both sides.
  o.Symmetric = true;
  const auto wide = Params({{1000, 30, 0.1, 2, 0.2, 2}});
  // Two left half widths away, g = 1 + 0.41421·4 = 2.657, so the symmetric value is about 141.7.
  // With the right half in use, 30.2 is just one half width out and gives 500.
  const double g = 1 + K(0.1, 2) * 0.04;
  EXPECT_NEAR(Value(o, wide, 30.2), 1000 / (g * g), 1e-2);
  o.Symmetric = false;
  EXPECT_NEAR(Value(o, wide, 30.2), 500, 1e-2);
}

TEST(ProfileModel, DoubletPositionAndHeight) {
  TProfileOptions o;
  o.Doublet = true;
  const double rho = Alpha2PositionFactor(o, 30.0);
  EXPECT_NEAR(rho * 30.0, 30.077, 1e-3);
  const auto a = Params({{1000, 30, 0.02, 2, 0.02, 2}});
  TProfileOptions single;
  const double x2 = rho * 30.0;
  // The first component is the same in both models and cancels, which leaves the second one at its
  // own centre: half of the height 1000.
  EXPECT_NEAR(Value(o, a, x2) - Value(single, a, x2), 500, 1e-2);
}

TEST(ProfileModel, DoubletIsContinuousAtBothCentres) {
  // Halves of very different width and shape: a model choosing the half at x0 for both components jumps.
  TProfileOptions o;
  o.Doublet = true;
  const auto a = Params({{1000, 30, 0.05, 1.2, 0.15, 4}});
  const double rho = Alpha2PositionFactor(o, 30.0);
  for (double c : {30.0, rho * 30.0}) {
    // Points 1e-9 either side of a centre need double, since floats near 30 are about 2e-6 apart
    // and could not hold them.
    const double below = BlockValue(o, std::vector<double>(a.begin(), a.end()), c - 1e-9);
    const double above = BlockValue(o, std::vector<double>(a.begin(), a.end()), c + 1e-9);
    EXPECT_NEAR(below, above, 1e-4) << "at " << c;
  }
}

// One option set with the angles to test it at. The angles must keep clear of the centres, where a
// shifted position would move the point into the other half and spoil the finite difference.
struct TDerivativeCase {
  const char* Name;
  TProfileOptions Options;
  std::vector<double> Xs;
};

class Derivatives : public ::testing::TestWithParam<TDerivativeCase> {};

TEST_P(Derivatives, MatchFiniteDifferencesAndOtherHalfIsZero) {
  const TDerivativeCase& c = GetParam();
  const auto af =
      Params({{1000, 30, 0.08, 1.6, 0.12, 2.4}, {600, 30.3, 0.1, 2.2, 0.07, 1.3}}, {1e-4f, -2e-3f, 0.5f, 20});
  const std::vector<double> a(af.begin(), af.end());
  const int ma = Ma(af);
  for (double x : c.Xs) {
    std::vector<double> analytic;
    BlockValue(c.Options, a, x, &analytic);
    for (int p = 1; p <= ma; ++p) {
      // The step grows with the parameter, for example 1e-3 for the height 1000, and has a floor
      // of 1e-6 so that small background terms still get a usable one.
      const double h = 1e-6 * std::max(1.0, std::fabs(a[static_cast<std::size_t>(p)]));
      auto up = a, down = a;
      up[static_cast<std::size_t>(p)] += h;
      down[static_cast<std::size_t>(p)] -= h;
      const double numeric = (BlockValue(c.Options, up, x) - BlockValue(c.Options, down, x)) / (2 * h);
      double d = analytic[static_cast<std::size_t>(p - 1)];
      // The test p <= 12 keeps the background out, since entries 15 and 16 would also satisfy the
      // modulo condition.
      if (c.Options.SameShape && (p - 1) % 6 >= 2 && p <= 12) {
        // Shared shape: the second peak's own entries receive its terms but do not act; the first peak's
        // entries act for both.
        if (p > 6) continue;
        // Index p + 5 is parameter p + 6, the same shape entry of the second peak. At x = 30.25
        // and p = 3 the first peak adds nothing to the left width, as x lies right of it, and the
        // whole derivative comes from the second peak's left half.
        d += analytic[static_cast<std::size_t>(p + 5)];
      }
      // The doublet's position derivative treats ρ as a constant, which it nearly is (1e-4 relative).
      const double tolerance = c.Options.Doublet && (p - 1) % 6 == 1 && p <= 12 ? 1e-3 : 1e-5;
      EXPECT_NEAR(d, numeric, tolerance * std::max(1.0, std::fabs(numeric))) << c.Name << " x=" << x << " p=" << p;
    }
    // The point model stores the same derivatives as floats; the half not used gets exactly 0.
    std::vector<float> dyda(af.size());
    float y = 0;
    (c.Options.Doublet ? DoubletProfileModel : ProfileModel)(c.Options, float(x), af.data(), y, dyda.data(), ma);
    // Evaluated again at the angle rounded to float, because the point model sees that value and
    // steep flanks would turn the rounding into a difference.
    BlockValue(c.Options, a, static_cast<double>(static_cast<float>(x)), &analytic);
    for (int p = 1; p <= ma; ++p)
      EXPECT_NEAR(dyda[static_cast<std::size_t>(p)], analytic[static_cast<std::size_t>(p - 1)],
                  1e-5 * std::max(1.0, std::fabs(analytic[static_cast<std::size_t>(p - 1)])))
          << c.Name << " x=" << x << " p=" << p;
    for (int j = 0; j < 2; ++j) {
      const double x0 = a[static_cast<std::size_t>(6 * j + 2)];
      // Between the two centres of a doublet the first component uses its right half and the
      // second its left half, so neither pair of shape derivatives has to be zero and the check is
      // skipped.
      const bool bothHalves = c.Options.Doublet && x >= x0 && x < Alpha2PositionFactor(c.Options, x0) * x0;
      if (bothHalves) continue;
      const bool left = x < x0 || c.Options.Symmetric;
      // Gives the width entry of the unused half; its exponent follows directly. At x = 30.1
      // without symmetry these are 3 and 4 for the first peak and 11 and 12 for the second.
      const int other = left ? 6 * j + 5 : 6 * j + 3;
      EXPECT_EQ(dyda[static_cast<std::size_t>(other)], 0.0f) << c.Name << " x=" << x << " peak " << j;
      EXPECT_EQ(dyda[static_cast<std::size_t>(other + 1)], 0.0f) << c.Name << " x=" << x << " peak " << j;
    }
  }
}

TProfileOptions Opt(bool symmetric, bool same, bool doublet) {
  TProfileOptions o;
  o.Symmetric = symmetric;
  o.SameShape = same;
  o.Doublet = doublet;
  return o;
}

// The centres are 30 and 30.3, and the angles fall before, between and after them. The doublet
// cases also include points between 30 and its partner near 30.077, where both halves act.
INSTANTIATE_TEST_SUITE_P(
    ProfileModel, Derivatives,
    ::testing::Values(TDerivativeCase{"split", Opt(0, 0, false), {29.8, 29.97, 30.05, 30.2, 30.31, 30.6}},
                      TDerivativeCase{"symmetric", Opt(1, 0, false), {29.9, 30.1, 30.25, 30.4}},
                      TDerivativeCase{"same shape", Opt(0, 1, false), {29.9, 30.1, 30.25, 30.4}},
                      TDerivativeCase{"doublet", Opt(0, 0, true), {29.8, 30.03, 30.06, 30.12, 30.33, 30.5}},
                      TDerivativeCase{"symmetric doublet", Opt(1, 0, true), {29.9, 30.05, 30.4}}),
    CaseName{});

TEST(ProfileModel, TiesCopyTheFirstPeakAndTheLeftHalf) {
  auto a = Params({{1, 30, 0.1, 1.5, 0.2, 2.5}, {1, 31, 0.3, 3, 0.4, 4}});
  TProfileOptions o;
  o.SameShape = true;
  // Source and target are the same array, so the ties are also tested in place.
  ApplyTies(o, a.data(), a.data(), Ma(a));
  for (int e = 3; e <= 6; ++e) EXPECT_EQ(a[static_cast<std::size_t>(6 + e)], a[static_cast<std::size_t>(e)]);
  o.SameShape = false;
  o.Symmetric = true;
  // The first tie left the second peak with exponents 1.5 and 2.5, so entry 12 still differs from
  // entry 10 and the symmetry tie has something to do.
  ApplyTies(o, a.data(), a.data(), Ma(a));
  EXPECT_EQ(a[5], a[3]);
  EXPECT_EQ(a[12], a[10]);
}

TEST(ProfileModel, PeaksToParamsBuildsWidthParameters) {
  Workspace ws;
  ws.Fit.PeakCount = 1;
  TPeak& p = ws.Fit.Peaks[0];
  p = TPeak{};
  p.Intensity = 1000;
  p.Position = 30;
  p.WhmLeft = 0.1f;
  p.WhmRight = 0.2f;
  p.ExpoLeft = 2;
  p.ExpoRight = 1;
  ws.Fit.Background = {1, 2, 3, 4};
  PeaksToParams(ws);
  const auto& a = ws.Fit.Params;
  EXPECT_FLOAT_EQ(a[1], 1000);
  EXPECT_FLOAT_EQ(a[2], 30);
  // Left: (√2 − 1)/0.01, about 41.4. Right: the exponent is 1, so 2^(1/1) − 1 = 1 and the result
  // is 1/0.04 = 25. With one peak the background follows from entry 7.
  EXPECT_FLOAT_EQ(a[3], (std::sqrt(2.0f) - 1) / 0.01f);
  EXPECT_FLOAT_EQ(a[5], 1 / 0.04f);
  EXPECT_EQ((std::vector<float>{a[7], a[8], a[9], a[10]}), (std::vector<float>{1, 2, 3, 4}));
}

// ---- profile-option commands ----

TEST(ProfileOptions, CauchyAndGaussFixEveryEntry) {
  Workspace ws;
  ScriptedPlatform platform;
  CMCauchy(ws, platform);
  for (int j = 0; j < kMaxPeaks; ++j) {
    EXPECT_EQ(ws.Fit.Peaks[j].ExpoLeft, 1.0f);
    EXPECT_EQ(ws.Fit.Peaks[j].ExpoRight, 1.0f);
    EXPECT_EQ(ws.Fit.Peaks[j].RefineExpoLeft, 0);
    EXPECT_EQ(ws.Fit.Peaks[j].RefineExpoRight, 0);
  }
  EXPECT_EQ(ws.Fit.ProfileType, 2);
  CMGauss(ws, platform);
  EXPECT_EQ(ws.Fit.Peaks[9].ExpoRight, 10.0f);
  EXPECT_EQ(ws.Fit.ProfileType, 3);

  // Same shape with Gauss on asymmetric peaks: the first peak's two half widths stay free among the shape
  // flags (the right one would otherwise keep its click estimate); on symmetric peaks only the left one.
  CMSameShape(ws, platform, [] { FAIL() << "editor opened"; });
  EXPECT_EQ(ws.Fit.SameShape, 1);
  for (int j = 0; j < kMaxPeaks; ++j) {
    const TPeak& p = ws.Fit.Peaks[j];
    EXPECT_EQ(p.RefineWhmLeft, j == 0 ? 1 : 0) << j;
    EXPECT_EQ(p.RefineWhmRight, j == 0 ? 1 : 0) << j;
    EXPECT_EQ(p.RefineExpoLeft + p.RefineExpoRight, 0) << j;
  }
  CMSameShape(ws, platform, {});
  CMAsymmetric(ws, platform);  // symmetric now
  CMSameShape(ws, platform, {});
  for (int j = 0; j < kMaxPeaks; ++j) {
    const TPeak& p = ws.Fit.Peaks[j];
    EXPECT_EQ(p.RefineWhmLeft, j == 0 ? 1 : 0) << j;
    EXPECT_EQ(p.RefineWhmRight + p.RefineExpoLeft + p.RefineExpoRight, 0) << j;
  }
}

TEST(ProfileOptions, PearsonSameShapeAndAsymmetry) {
  Workspace ws;
  ScriptedPlatform platform;
  CMCauchy(ws, platform);
  CMSameShape(ws, platform, {});  // Pearson flags after this depend on SameShape
  CMPearson7(ws, platform);
  EXPECT_EQ(ws.Fit.ProfileType, 1);
  EXPECT_EQ(ws.Fit.Peaks[4].RefineExpoLeft, 1);
  EXPECT_EQ(ws.Fit.Peaks[4].RefineExpoRight, 0);  // SameShape is on
  EXPECT_EQ(ws.Fit.Peaks[4].ExpoLeft, 1.0f);      // exponent values kept

  bool opened = false;
  CMSameShape(ws, platform, [&] { opened = true; });
  EXPECT_TRUE(opened);
  EXPECT_EQ(ws.Fit.SameShape, 0);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text,
            "Symmetry force disabled!\nUse \u00b4Edit peaks\u00b4 to select parameters to be fit...");
  EXPECT_EQ(platform.Messages[0].Caption, "Recommendation");
  EXPECT_EQ(platform.Messages[0].Icon, TMsgIcon::Information);
  EXPECT_EQ(platform.MenuEnables.back(), (std::pair<int, bool>{cmd::kAsymmetric, true}));

  CMAsymmetric(ws, platform);  // asymmetric → symmetric
  EXPECT_EQ(ws.Fit.Symmetric, 1);
  EXPECT_EQ(ws.Fit.Peaks[7].RefineWhmRight + ws.Fit.Peaks[7].RefineExpoRight, 0);
  CMAsymmetric(ws, platform);
  EXPECT_EQ(ws.Fit.Peaks[7].RefineWhmRight + ws.Fit.Peaks[7].RefineExpoRight, 2);

  CMSeparateAlpha2(ws, platform);
  EXPECT_EQ(ws.Fit.SeparateAlpha2, 1);
}

}  // namespace
}  // namespace oreval
