// The whole basic job driven headless: load, range with two clicks, two peaks and a right click, fit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/commands.h"
#include "display/mouse.h"
#include "display/scales.h"
#include "fit/fit_driver.h"
#include "scanio/load_driver.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

TEST(UserPath, LoadRangePeaksFit) {
  std::ifstream in(std::string(OREVAL_SOURCE_DIR) + "/samples/demo_two_peaks.xy");
  if (!in) GTEST_SKIP() << "sample scan missing";
  std::stringstream text;
  text << in.rdbuf();
  TempDir dir;
  dir.Write("two_peaks.xy", text.str());

  Workspace ws;
  ScriptedPlatform platform;
  ws.Scan.FileFormat = 3;
  ws.Scan.Dir = dir.Path();
  ws.Settings.StartDir = dir.Path();
  TCommandMap commands;
  commands.Add(cmd::kLoadNew, {[&] {
                 CMLoadNew(ws, platform, [&] {
                   ComputeAxisScales(ws);
                   CMAdjustDisplay(ws, platform);
                 });
               }});
  commands.Add(cmd::kRangeByMouse, {[&] { CMRangeByMouse(ws, platform); }});
  commands.Add(cmd::kSelectPeaks, {[&] { CMSelectPeaks(ws, platform); }});
  commands.Add(cmd::kStartFit, {[&] { CMStartFit(ws, platform, {dir.Path()}); }});
  // A click lands where the window maps the pointer: page x of the angle under it.
  auto click = [&](double angle) {
    RestoreMainView(ws, platform);
    LeftButtonDown(ws, platform, {3 * AngleToPlotX(ws, angle), 700});
  };

  platform.FileAnswers.push_back(dir.File("two_peaks.xy"));
  commands.Dispatch(CommandForFunctionKey(5));
  ASSERT_EQ(ws.State.NoData, 0);
  EXPECT_FLOAT_EQ(ws.State.DispXMin, 36);

  commands.Dispatch(CommandForFunctionKey(8));
  click(37);
  click(45.5);
  ASSERT_EQ(ws.Fit.NoRange, 0);

  commands.Dispatch(CommandForFunctionKey(9));
  click(38.46);
  click(44.55);
  RightButtonDown(ws, platform);
  ASSERT_EQ(ws.Fit.PeakCount, 2);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("Start fit!<F10>"));

  platform.MessageAnswers.push_back(TMsgResult::No);  // "Fit complete!" — no second run
  commands.Dispatch(CommandForFunctionKey(10));
  EXPECT_EQ(ws.State.StatusText, PaddedStatus("Edit, restart fit or load new file!"));
  // Without a separate alpha2 the fitted lines sit a little above the alpha1 positions of the sample.
  EXPECT_NEAR(ws.Fit.Peaks[0].Position, 38.43, 0.015);
  EXPECT_NEAR(ws.Fit.Peaks[1].Position, 44.64, 0.015);
  EXPECT_GT(ws.Fit.Peaks[0].Intensity, 2 * ws.Fit.Peaks[1].Intensity * 0.8);
  for (const auto& m : platform.Messages) EXPECT_NE(m.Icon, TMsgIcon::Stop) << m.Text;
}

}  // namespace
}  // namespace oreval
