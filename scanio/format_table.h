// The fourteen scan format codes: one ordered table of descriptors, one reader per code.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

// Reads a whole scan file's bytes into ws.Scan (Path, Drive, Dir, Stem and Ext are already set).
// Returns true when the file was accepted; the load driver then performs the closing steps.
// A reader stores no index at or beyond kScanCapacity and reports its own format errors.
using TScanReader = bool (*)(const std::vector<uint8_t>& bytes, Workspace& ws, Platform& platform);

struct TFormatDescriptor {
  int16_t Code;
  const char* Name;       // shown in status lines and by the batch tool
  const char* Extension;  // pattern of the file dialog; "*" for any
  bool Binary;
  TScanReader Reader;     // nullptr while the format's reader is not built
  int FirstIndex = 0;     // the first entry a load fills: points are FirstIndex .. FirstIndex + Count - 1
};

std::span<const TFormatDescriptor> ScanFormats();
// nullptr for a code outside 1..14.
const TFormatDescriptor* FindScanFormat(int code);

inline constexpr int kFormatButtonBase = 189;  // radio button id = code + 189

}  // namespace oreval
