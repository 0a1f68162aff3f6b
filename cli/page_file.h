// Any page written by the batch tool as SVG, PDF or PNG, chosen by the file's extension.
#pragma once

#include <iosfwd>
#include <string>

#include "core/platform.h"

namespace oreval::batch {

// Draws the page into path; false after an error line on err (unknown extension or unwritable file).
bool WritePageFile(const PagePainter& page, const std::string& path, std::ostream& err);

}  // namespace oreval::batch
