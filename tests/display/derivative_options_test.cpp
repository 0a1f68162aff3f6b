// The Derivative Options dialog rules.
#include "display/derivative_options.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

TEST(DerivativeOptions, OpensWithTheCurrentSettings) {
  Workspace ws;
  const TDerivativeFields f = DerivativeDialogFields(ws);
  EXPECT_FALSE(f.Show);
  EXPECT_EQ(f.Points, "3");
  EXPECT_EQ(f.Degree, "3");
  EXPECT_EQ(f.Order, "2");
  EXPECT_EQ(f.Scale, "5.000000");
}

TEST(DerivativeOptions, OkayStoresWhatTheFieldsRead) {
  Workspace ws;
  // An empty return means accepted. Each field is read as far as it forms a number, so " 5 points"
  // gives 5 and "2.5e1" gives 25.
  EXPECT_EQ(AcceptDerivativeDialog(ws, {true, " 5 points", "4", "1", "2.5e1"}), "");
  EXPECT_EQ(ws.State.ShowDerivative, 1);
  EXPECT_EQ(ws.State.PlotDerivPoints, 5);
  EXPECT_EQ(ws.State.PlotDerivDegree, 4);
  EXPECT_EQ(ws.State.PlotDerivOrder, 1);
  EXPECT_FLOAT_EQ(ws.State.PlotDerivScale, 25);

  EXPECT_EQ(AcceptDerivativeDialog(ws, {false, "0", "0", "0", "1"}), "");  // plain copy of the scan
  EXPECT_EQ(ws.State.ShowDerivative, 0);
}

TEST(DerivativeOptions, SettingsTheFilterCannotUseAreRefused) {
  struct TCase {
    const char* Name;
    TDerivativeFields Fields;
  };
  // Points counts the entries on either side, so 2 points make a window of 5 entries, too few for
  // degree 5, which needs 6. Degree 98 does fit the 99 entries of 49 points, so the entry count
  // alone would not refuse that row. 32768 becomes -32768 in 16 bits, and 1e39 exceeds the largest
  // float, about 3.4e38.
  const TCase cases[] = {
      {"negative window", {true, "-1", "2", "1", "5"}},
      {"window beyond the coefficient array", {true, "50", "3", "2", "5"}},
      {"order above degree", {true, "3", "2", "3", "5"}},
      {"negative order", {true, "3", "2", "-1", "5"}},
      {"negative degree", {true, "3", "-1", "-1", "5"}},
      {"degree above the window", {true, "2", "5", "2", "5"}},
      {"powers that overflow", {true, "49", "98", "2", "5"}},
      {"scale not finite", {true, "3", "3", "2", "1e39"}},
      {"16-bit wrap to a negative window", {true, "32768", "3", "2", "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Workspace ws;
    EXPECT_NE(AcceptDerivativeDialog(ws, c.Fields), "");
    // A refusal must leave the starting window and the show flag as they were.
    EXPECT_EQ(ws.State.PlotDerivPoints, 3);
    EXPECT_EQ(ws.State.ShowDerivative, 0);
  }
}

TEST(DerivativeOptions, CommandRepaintsAfterTheDialog) {
  Workspace ws;
  testing::ScriptedPlatform platform;
  std::vector<std::string> refusals;
  // The lambda plays the dialog and may call accept again after a refusal. The shown degree is 3,
  // which needs 4 entries: 1 point gives 3 and is refused, 2 points give 5.
  CMDerivatives(ws, platform, [&](const TDerivativeFields& shown, const TDerivativeAccept& accept) {
    TDerivativeFields f = shown;
    f.Show = true;
    f.Points = "1";  // degree 3 needs at least two points either side
    refusals.push_back(accept(f));
    f.Points = "2";
    refusals.push_back(accept(f));
  });
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_NE(refusals[0], "");
  EXPECT_EQ(refusals[1], "");
  EXPECT_EQ(ws.State.PlotDerivPoints, 2);
  EXPECT_EQ(ws.State.ShowDerivative, 1);
  // Two accept calls still lead to a single repaint, because it follows the dialog and not the
  // individual attempts.
  EXPECT_EQ(platform.Repaints, 1);
}

}  // namespace
}  // namespace oreval
