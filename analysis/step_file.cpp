// Writing and reading the step file.
#include "analysis/step_file.h"

#include <cmath>

#include "core/numtext.h"

namespace oreval {

std::string StepFileText(double m, double mainAngle, int order, double wavelength, unsigned notConverged) {
  // Seven digits keep a wavelength such as 1.540562 Å as tables give it.
  // The mark of unconverged fits only when there is one: otherwise the file reads as it always did.
  const std::string text = CFormat("%g %g %d %.7g", m, mainAngle, order, wavelength);
  return notConverged ? text + CFormat(" %u", notConverged) : text;
}

std::optional<TStepFile> ParseStepFile(std::string_view text) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t i = 0;
  auto nextWord = [&]() {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    return text.substr(start, i - start);
  };
  TStepFile step;
  step.M = AtoF(nextWord());
  if (!(step.M > 0) || !std::isfinite(step.M)) return std::nullopt;
  const double angle = AtoF(nextWord());
  if (!(angle > 0 && angle < 180)) return step;
  step.MainAngle = angle;
  const double order = AtoF(nextWord());
  if (!(order >= 1 && order <= 99 && order == std::floor(order))) return step;
  step.Order = static_cast<int>(order);
  const double wavelength = AtoF(nextWord());
  if (wavelength > 0 && wavelength < 100) step.Wavelength = wavelength;
  const double notConverged = AtoF(nextWord());
  if (notConverged > 0 && notConverged < 4294967296.0 && notConverged == std::floor(notConverged))
    step.NotConverged = static_cast<unsigned>(notConverged);
  return step;
}

}  // namespace oreval
