// Fit pages written by the batch tool: SVG by our own writer, so no display or toolkit is needed.
#include <ostream>

#include "cli/commands.h"
#include "cli/svg_surface.h"
#include "display/fit_graphics.h"

namespace oreval::batch {

bool WriteFitPage(const Workspace& ws, const std::string& path, std::ostream& err) {
  const auto dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  if (ext != ".svg" && ext != ".SVG") {
    err << path << ": the batch tool writes pages as .svg\n";
    return false;
  }
  if (!WriteSvgPage([&](Surface& surface) { DrawFitGraphics(surface, ws); }, path)) {
    err << path << ": cannot be written\n";
    return false;
  }
  return true;
}

}  // namespace oreval::batch
