// The scan format codes: one ordered table of descriptors, one pure reader and one content
// recogniser per code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scanio/scan_data.h"

namespace oreval {

// Reads a whole scan file's bytes. Never touches the workspace, the platform or the settings, keeps at
// most kMaxScanPoints points and never throws; a refusal carries the message the user sees.
using TScanReader = TReadResult (*)(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// True when the bytes look like a file of the format (signature, header keys, layout). Never throws.
using TScanSniffer = bool (*)(const std::vector<uint8_t>& bytes);

struct TFormatDescriptor {
  int Code;
  const char* Name;       // shown in messages, status lines and by the batch tool
  const char* Extension;  // pattern of the file dialog; "*" for any
  bool Binary;
  TScanReader Reader;
  TScanSniffer Sniff;
};

std::span<const TFormatDescriptor> ScanFormats();
// nullptr for a code outside 1..19.
const TFormatDescriptor* FindScanFormat(int code);

// The codes of every format that recognises the bytes, in table order.
std::vector<int> RecognisedFormats(const std::vector<uint8_t>& bytes);
// The one format that recognises the bytes; nothing when none or several do.
std::optional<int> RecognisedFormat(const std::vector<uint8_t>& bytes);

// The reader of the code; an unknown code is refused.
TReadResult ReadScan(int code, const std::vector<uint8_t>& bytes, const TReadOptions& options = {});

}  // namespace oreval
