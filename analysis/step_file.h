// The step file a single-line run leaves beside its coefficient file: the column length per harmonic and the
// 2θ of the analysed reflection, which the multiple-line analysis needs for the lattice spacing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace oreval {

struct TStepFile {
  double M = 0;                     // Å per harmonic
  std::optional<double> MainAngle;  // °2θ of the main peak; absent in files that hold M alone
};

// "M angle" without a line end; readers that take only the first number still find M.
std::string StepFileText(double m, double mainAngle);
// Nothing when the text holds no positive M; a second number, when present and positive, is the angle.
std::optional<TStepFile> ParseStepFile(std::string_view text);

}  // namespace oreval
