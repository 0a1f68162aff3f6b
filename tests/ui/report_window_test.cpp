// The desktop's instrument function command and size-and-strain report window, offscreen.
#include "ui/report_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <filesystem>

#include "analysis/instrument_function.h"
#include "core/commands.h"
#include "core/file_io.h"
#include "fit/param_layout.h"
#include "tests/support/scripted_platform.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/plot_window.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

struct ReportWindowTest : ::testing::Test {
  Workspace ws;
  ScriptedPlatform platform;
  TempDir dir;
  TFitWindow window{ws, platform};

  void SetUp() override {
    ws.Settings.StartDir = dir.Path();
    ws.State.PaintHold = false;
  }

  // Peaks of FWHM that follow FWHM² = 0.006 tan²θ − 0.003 tan θ + 0.004 at the given angles, exponent 1.5.
  void FittedPeaks(const std::vector<double>& angles, double broadening = 0) {
    ws.Scan.LambdaMean = 1.540562f;
    ws.Fit.PeakCount = static_cast<int>(angles.size());
    for (int k = 0; k < ws.Fit.PeakCount; ++k) {
      const double x = angles[static_cast<std::size_t>(k)], t = std::tan(x * std::numbers::pi / 360);
      const double hw = std::sqrt(0.006 * t * t - 0.003 * t + 0.004) / 2 + broadening, m = 1.5;
      const double kk = (std::pow(2.0, 1 / m) - 1) / (hw * hw);
      const double values[] = {0, 1000, x, kk, m, kk, m};
      for (int e = 1; e <= 6; ++e)
        ws.Fit.Params[static_cast<std::size_t>(PeakParamIndex(k, TPeakParam(e)))] = static_cast<float>(values[e]);
      TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(k)];
      p.Position = static_cast<float>(x);
      p.WhmLeft = p.WhmRight = static_cast<float>(hw);
      p.ExpoLeft = p.ExpoRight = static_cast<float>(m);
    }
  }
};

TEST_F(ReportWindowTest, InstrumentFunctionCommandStoresTheModelAndShowsUVW) {
  window.Commands().Dispatch(cmd::kInstrumentFunction);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "Fit the peaks of the standard pattern first!");

  FittedPeaks({30, 55, 80, 110});
  window.Commands().Dispatch(cmd::kInstrumentFunction);
  ASSERT_EQ(platform.Messages.size(), 2u);
  EXPECT_EQ(platform.Messages[1].Caption, kInstrumentCaption);
  EXPECT_EQ(platform.Messages[1].Text.rfind("Instrument function from 4 lines, 30.000 to 110.000° 2theta\n", 0), 0u)
      << platform.Messages[1].Text;
  const auto text = ReadTextFile(dir.File("oreval.std"));
  ASSERT_TRUE(text);
  const auto model = ReadInstrumentModel(*text);
  ASSERT_TRUE(model);
  EXPECT_NEAR(model->Full.U, 0.006, 1e-4);
  EXPECT_EQ(ReadStandardLines(*text).size(), 4u);
}

TEST_F(ReportWindowTest, ReportWindowShowsThePresentFitAndRecomputesOnlyWhenItChanged) {
  FittedPeaks({30, 55, 80, 110});
  window.Commands().Dispatch(cmd::kInstrumentFunction);  // the instrument model in the analysis folder
  FittedPeaks({30, 62}, 0.1);                            // the sample: broader than the instrument
  EXPECT_EQ(SizeStrainReportWindow(window), nullptr);
  window.Commands().Dispatch(cmd::kSizeStrainReport);
  TPlotWindow* report = SizeStrainReportWindow(window);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->windowTitle().toStdString(), "Size and Strain Report");
  EXPECT_TRUE(report->isVisible());
  report->resize(800, 600);
  report->View()->grab();
  const int runs = report->Runs();
  EXPECT_EQ(runs, 1);
  report->View()->grab();
  EXPECT_EQ(report->Runs(), runs);
  ws.Fit.Params[static_cast<std::size_t>(PeakParamIndex(1, TPeakParam::KLeft))] *= 0.9f;
  report->View()->grab();
  EXPECT_EQ(report->Runs(), runs + 1);
  window.Commands().Dispatch(cmd::kSizeStrainReport);  // the same window again
  EXPECT_EQ(SizeStrainReportWindow(window), report);
}

}  // namespace
}  // namespace oreval
