// The report: rows of every method from a workspace's fitted peaks, warnings for what it cannot stand behind, the
// agreement check, the page, and the Miller indices it reads.
#include "analysis/report.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/report_page.h"
#include "fit/param_layout.h"
#include "tests/support/recording_surface.h"

namespace oreval {
namespace {

// Two Cauchy-like orders of one reflection over a Pearson VII 1.5 instrument, no covariance kept.
std::shared_ptr<Workspace> TwoOrders() {
  auto ws = std::make_shared<Workspace>();
  ws->Scan.LambdaMean = 1.540562f;
  ws->Fit.PeakCount = 2;
  const double peaks[2][3] = {{27.37, 0.40, 1.05}, {56.47, 0.50, 1.10}};  // 2θ, FWHM, m
  for (int k = 0; k < 2; ++k) {
    const double hw = peaks[k][1] / 2, m = peaks[k][2], kk = (std::pow(2.0, 1 / m) - 1) / (hw * hw);
    const double values[] = {0, 1000, peaks[k][0], kk, m, kk, m};
    for (int e = 1; e <= 6; ++e)
      ws->Fit.Params[static_cast<std::size_t>(PeakParamIndex(k, TPeakParam(e)))] = static_cast<float>(values[e]);
  }
  return ws;
}

constexpr const char* kStandard = "20 0.03 0.03 1.5 1.5\n100 0.05 0.05 1.5 1.5\n0 0 0 0 0\n";

TReportOptions NoFourier() {
  TReportOptions o;
  o.Fourier = false;
  return o;
}

TEST(Report, EveryMethodPerReflectionAndAcrossWithTheReasonsForWhatIsMissing) {
  const TReport r =
      ComputeReport({{"orders.fit", TwoOrders(), {std::array{1, 1, 1}, std::array{2, 2, 2}}}}, kStandard, NoFourier());
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_EQ(r.Reflections.size(), 2u);
  EXPECT_EQ(r.Reflections[1].Order, 2);
  const auto has = [&](const std::string& method, const std::string& reflection) {
    for (const TMethodValue& v : r.Rows)
      if (v.Method == method && v.Reflection == reflection) return v.Size.Value.has_value();
    return false;
  };
  for (const char* hkl : {"111", "222"}) {
    EXPECT_TRUE(has("Scherrer (integral breadth, K = 1)", hkl)) << hkl;
    EXPECT_TRUE(has("Scherrer (FWHM, K = 1)", hkl)) << hkl;
    EXPECT_TRUE(has("Voigt single-line", hkl)) << hkl;
  }
  EXPECT_TRUE(has("Williamson-Hall, Lorentzian", "all"));
  EXPECT_TRUE(has("Williamson-Hall, Voigt", "all"));
  // No covariance in the workspace: every σ is not available, and the report says why.
  ASSERT_FALSE(r.Notes.empty());
  EXPECT_EQ(r.Notes[0],
            "orders.fit: the fit's covariance is not known (a fit file from before it was kept, or peaks changed since "
            "the fit): the uncertainties are not available.");
  EXPECT_NE(ReportText(r).find("± not available"), std::string::npos);
  EXPECT_FALSE(r.Agreement.empty());
}

TEST(Report, PeaksWithoutAStandardAreLeftOutAndNoneLeftIsAnError) {
  auto ws = TwoOrders();
  const TReport none = ComputeReport({{"orders.fit", ws, {}}}, "0 0 0 0 0\n", NoFourier());
  EXPECT_FALSE(none.Ok);
  EXPECT_EQ(none.Error, "No fitted peak could be analysed.");
  EXPECT_EQ(none.Notes.back(),
            "orders.fit peak 2 (56.470°): the standard file has neither an instrument model nor an entry for it; left "
            "out.");
  testing::RecordingSurface page;
  DrawReportPage(page, none);
  bool shown = false;
  for (const auto& p : page.Primitives) shown |= p.Text == "No fitted peak could be analysed.";
  EXPECT_TRUE(shown);
}

TEST(Report, PageShowsTheTableTheAgreementAndThePlotsWithoutOverlaps) {
  const TReport r =
      ComputeReport({{"orders.fit", TwoOrders(), {std::array{1, 1, 1}, std::array{2, 2, 2}}}}, kStandard, NoFourier());
  testing::RecordingSurface page;
  DrawReportPage(page, r);
  EXPECT_EQ(page.PageWidth, kReportPageWidth);
  const auto boxes = page.TextBoxes();
  std::vector<std::string> texts;
  for (const auto& b : boxes) texts.push_back(b.Text);
  for (const char* expected : {"Size and strain by every method", "Agreement of the volume-weighted sizes",
                               "Williamson-Hall: beta* against s0", "A(L)", "rms strain <e^2(L)>^1/2",
                               "not available: no two orders of one direction"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(boxes[i].Overlaps(boxes[j])) << boxes[i].Text << " | " << boxes[j].Text;
}

TEST(Report, MillerIndices) {
  const struct {
    const char* Text;
    std::optional<std::array<int, 3>> Hkl;
  } cases[] = {{"111", std::array{1, 1, 1}},     {"1,1,1", std::array{1, 1, 1}}, {"-1,1,0", std::array{-1, 1, 0}},
               {"10 0 2", std::array{10, 0, 2}}, {"-110", std::array{-1, 1, 0}}, {"11", std::nullopt},
               {"1,1,1,1", std::nullopt},        {"a11", std::nullopt},          {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseMillerIndices(c.Text), c.Hkl) << c.Text;
}

}  // namespace
}  // namespace oreval
