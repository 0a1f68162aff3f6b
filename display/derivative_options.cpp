// The Derivative Options dialog rules.
#include "display/derivative_options.h"

#include <cmath>
#include <string_view>

#include "core/numtext.h"
#include "display/scan_plot.h"

namespace oreval {
namespace {

// Each field is read up to 19 characters, as the dialog's text buffers hold.
std::string_view Field(const std::string& text) { return std::string_view(text).substr(0, 19); }

}  // namespace

TDerivativeFields DerivativeDialogFields(const Workspace& ws) {
  const TWorkspaceState& st = ws.State;
  // The scale is shown with six decimals, so 5.0 opens as 5.000000.
  return {st.ShowDerivative, CFormat("%d", st.PlotDerivPoints), CFormat("%d", st.PlotDerivDegree),
          CFormat("%d", st.PlotDerivOrder), CFormat("%f", st.PlotDerivScale)};
}

std::string AcceptDerivativeDialog(Workspace& ws, const TDerivativeFields& fields) {
  const int points = ToInt16(AtoL(Field(fields.Points)));
  const int degree = ToInt16(AtoL(Field(fields.Degree)));
  const int order = ToInt16(AtoL(Field(fields.Order)));
  const double scale = AtoF(Field(fields.Scale));
  // All checks come before the first store, so a refusal cannot leave the settings half changed.
  // When several fields are wrong, the filter's own complaint is the one returned.
  std::string problem = DerivativeSettingsProblem(points, degree, order);
  // Tested as float because that is how the scale is kept: 1e39 is a finite double but overflows a
  // float.
  if (problem.empty() && !std::isfinite(static_cast<float>(scale))) problem = "Scaling factor must be a finite number!";
  if (!problem.empty()) return problem;

  TWorkspaceState& st = ws.State;
  st.PlotDerivPoints = points;
  st.PlotDerivDegree = degree;
  st.PlotDerivOrder = order;
  st.PlotDerivScale = static_cast<float>(scale);
  st.ShowDerivative = fields.Show;
  return {};
}

}  // namespace oreval

namespace oreval {

// The accept callback holds the workspace by reference, so it must only be called while run is
// executing. The repaint follows however the dialog was closed.
void CMDerivatives(Workspace& ws, Platform& platform, const TDerivativeDialogRunner& run) {
  run(DerivativeDialogFields(ws),
      [&ws](const TDerivativeFields& fields) { return AcceptDerivativeDialog(ws, fields); });
  platform.Repaint();
}

}  // namespace oreval
