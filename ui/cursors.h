// The main window's four crosshair cursors: normal, peak picking, range start, range end.
#pragma once

#include <QCursor>

#include "core/platform.h"

namespace oreval {

// Cursor1..4 are drawn here; Arrow and Wait are the desktop's own.
QCursor MakeCursor(TCursor cursor);

}  // namespace oreval
