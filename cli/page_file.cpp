// Pages by extension: SVG by our own writer, PDF and PNG through Qt's offscreen painter where it is built.
#include "cli/page_file.h"

#include <ostream>

#include "cli/svg_surface.h"

namespace oreval::batch {

#ifdef OREVAL_BATCH_QT
bool WritePageWithQt(const PagePainter& page, const std::string& path);
constexpr bool kQtPageFiles = true;
#else
constexpr bool kQtPageFiles = false;
#endif

bool WritePageFile(const PagePainter& page, const std::string& path, std::ostream& err) {
  const auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  bool written = false;
  if (ext == ".svg") {
    written = WriteSvgPage(page, path);
  } else if (kQtPageFiles && (ext == ".pdf" || ext == ".png")) {
#ifdef OREVAL_BATCH_QT
    written = WritePageWithQt(page, path);
#endif
  } else {
    err << path << ": pages are written as .svg" << (kQtPageFiles ? ", .pdf or .png\n" : "\n");
    return false;
  }
  if (!written) err << path << ": cannot be written\n";
  return written;
}

}  // namespace oreval::batch
