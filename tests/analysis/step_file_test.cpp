// The step file: what a single-line run records and what the multiple-line analysis reads back.
#include "analysis/step_file.h"

#include <gtest/gtest.h>

namespace oreval {
namespace {

TEST(StepFile, RecordsStepAngleOrderAndWavelengthWithoutLineEnd) {
  EXPECT_EQ(StepFileText(5.009785, 28.44231, 2, 0.7107), "5.00978 28.4423 2 0.7107");
  EXPECT_EQ(StepFileText(5.009785, 28.44231, 2, 1.541838), "5.00978 28.4423 2 1.541838");
  // Orders 1 and 3 from fits that did not converge: the mark follows, and reads back.
  EXPECT_EQ(StepFileText(5, 28.44231, 2, 1.541838, 0b1010), "5 28.4423 2 1.541838 10");
  EXPECT_EQ(ParseStepFile("5 28.4423 2 1.541838 10")->NotConverged, 0b1010u);
  EXPECT_EQ(ParseStepFile("5 28.4423 2 1.541838")->NotConverged, 0u);
}

TEST(StepFile, ReadsOldAndNewForms) {
  struct TCase {
    const char* Text;
    std::optional<double> M, Angle;
    std::optional<int> Order;
    std::optional<double> Wavelength;
  };
  const TCase cases[] = {
      {"5.00978", 5.00978, {}, {}, {}},                // one number, as older runs wrote it
      {"5.00978 28.4423", 5.00978, 28.4423, {}, {}},   // angle without order
      {"5.00978 28.4423 3", 5.00978, 28.4423, 3, {}},  // as the runs before the wavelength was kept wrote it
      {"5.00978 28.4423 3 0.7107", 5.00978, 28.4423, 3, 0.7107},
      {"5.00978 28.4423 3 0", 5.00978, 28.4423, 3, {}},          // no wavelength
      {"5.00978 28.4423 1.5 0.7107", 5.00978, 28.4423, {}, {}},  // without an order the fourth number is not read
      {" 5.00978\r\n28.4423\t2\n", 5.00978, 28.4423, 2, {}},
      {"5.00978 200 2", 5.00978, {}, {}, {}},             // no Bragg angle
      {"5.00978 28.4423 1.5", 5.00978, 28.4423, {}, {}},  // no order
      {"0", {}, {}, {}, {}},
      {"abc", {}, {}, {}, {}},
      {"", {}, {}, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto step = ParseStepFile(c.Text);
    ASSERT_EQ(step.has_value(), c.M.has_value());
    if (!step) continue;
    EXPECT_DOUBLE_EQ(step->M, *c.M);
    EXPECT_EQ(step->MainAngle, c.Angle);
    EXPECT_EQ(step->Order, c.Order);
    EXPECT_EQ(step->Wavelength, c.Wavelength);
  }
}

}  // namespace
}  // namespace oreval
