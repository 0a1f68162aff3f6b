// The step file a single-line run leaves beside its coefficient file: the column length per harmonic, the 2θ of
// the analysed reflection, its order and the wavelength, from which the multiple-line analysis finds the first
// order's spacing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace oreval {

struct TStepFile {
  double M = 0;                      // Å per harmonic
  std::optional<double> MainAngle;   // °2θ of the main peak; absent in files that hold M alone
  std::optional<int> Order;          // reflection order of that peak; absent in files without it
  std::optional<double> Wavelength;  // Å, the one the angle was measured with; absent in older files
  unsigned NotConverged = 0;         // bit k set: order k was analysed from a fit that did not converge
};

// "M angle order wavelength notConverged" without a line end; readers that take only the first numbers still
// find M and the rest. Several orders of one scan share one step file, so the order says which reflection the
// angle belongs to; the wavelength turns the angle into a spacing; the last number holds one bit per order
// whose fit did not converge, so that the multiple-line analysis can say so.
std::string StepFileText(double m, double mainAngle, int order, double wavelength, unsigned notConverged = 0);
// Nothing when the text holds no positive M; a second number, when present and positive, is the angle, a third,
// when a positive whole number, the order, a fourth, when positive, the wavelength, and a fifth the orders
// whose fit did not converge.
std::optional<TStepFile> ParseStepFile(std::string_view text);

}  // namespace oreval
