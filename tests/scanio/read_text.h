// Runs a reader on text held in a test, as the load driver would hand it the file's bytes.
#pragma once

#include <string>
#include <vector>

#include "scanio/format_table.h"
#include "tests/support/scripted_platform.h"

namespace oreval::testing {

// platform records the reader's messages when given; otherwise they go to a throwaway one.
inline bool ReadText(TScanReader reader, Workspace& ws, const std::string& text, ScriptedPlatform* platform = nullptr) {
  ScriptedPlatform local;
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  return reader(bytes, ws, platform ? *platform : local);
}

}  // namespace oreval::testing
