// A silent platform for fuzz targets: every dialog is cancelled, every request ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "core/null_platform.h"
#include "core/workspace.h"
#include "scanio/format_table.h"

namespace oreval::fuzz {

using SilentPlatform = NullPlatform;

// Runs one reader on the bytes with a fresh workspace and checks what it left for sanity.
void RunReader(TScanReader reader, const uint8_t* data, std::size_t size);

}  // namespace oreval::fuzz
