// Runs a reader on bytes or text held in a test and commits what it read as the load driver does.
#pragma once

#include <string>
#include <vector>

#include "scanio/format_table.h"
#include "scanio/load_driver.h"
#include "tests/support/scripted_platform.h"

namespace oreval::testing {

// The reader's refusal becomes a message on the platform, like the load driver shows it (without the file's
// name); an accepted scan with points replaces the workspace's scan, its notes shown as messages.
inline bool ReadInto(TScanReader reader, const std::vector<uint8_t>& bytes, Workspace& ws, ScriptedPlatform& platform) {
  const TReadResult result = reader(bytes, {ws.Scan.FirstAngle, ws.Scan.LastAngle, ws.Scan.Step});
  if (!result.Scan) {
    platform.Message(result.Error, result.Caption, TMsgIcon::Stop, true);
    return false;
  }
  if (result.Scan->Count() == 0) return false;
  CommitScanLoad(ws, platform, "read.scan", *result.Scan);
  return true;
}

// platform records the messages when given; otherwise they go to a throwaway one.
inline bool ReadText(TScanReader reader, Workspace& ws, const std::string& text, ScriptedPlatform* platform = nullptr) {
  ScriptedPlatform local;
  return ReadInto(reader, std::vector<uint8_t>(text.begin(), text.end()), ws, platform ? *platform : local);
}

// The reader's result alone.
inline TReadResult ReadTextResult(TScanReader reader, const std::string& text, const TReadOptions& options = {}) {
  return reader(std::vector<uint8_t>(text.begin(), text.end()), options);
}

}  // namespace oreval::testing
