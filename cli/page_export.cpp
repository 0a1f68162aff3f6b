// Pages written by the batch tool: SVG by our own writer, so no display or toolkit is needed; PDF and
// PNG through Qt's offscreen painter where the desktop libraries are built.
#include <ostream>

#include "cli/commands.h"
#include "cli/svg_surface.h"
#include "display/fit_graphics.h"

namespace {
#ifdef OREVAL_BATCH_QT
constexpr bool kQtPages = true;
#else
constexpr bool kQtPages = false;
#endif
}  // namespace

namespace oreval::batch {

#ifdef OREVAL_BATCH_QT
bool WritePageWithQt(const PagePainter& page, const std::string& path);
#endif

bool WritePage(const PagePainter& page, const std::string& path, std::ostream& err) {
  const auto dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  bool written = false;
  if (ext == ".svg" || ext == ".SVG") {
    written = WriteSvgPage(page, path);
  } else {
#ifdef OREVAL_BATCH_QT
    if (ext == ".pdf" || ext == ".png" || ext == ".PDF" || ext == ".PNG")
      written = WritePageWithQt(page, path);
    else
#endif
    {
      err << path << ": pages are written as .svg" << (kQtPages ? ", .pdf or .png\n" : "\n");
      return false;
    }
  }
  if (!written) {
    err << path << ": cannot be written\n";
    return false;
  }
  return true;
}

bool WriteFitPage(const Workspace& ws, const std::string& path, std::ostream& err) {
  return WritePage([&](Surface& surface) { DrawFitGraphics(surface, ws); }, path, err);
}

}  // namespace oreval::batch
