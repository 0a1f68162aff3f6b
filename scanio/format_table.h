// The scan format codes: one ordered table of descriptors, one pure reader and one content
// recogniser per code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scanio/scan_data.h"

namespace oreval {

// Reads a whole scan file's bytes. Never touches the workspace, the platform or the settings, keeps at
// most kMaxScanPoints points and never throws; a refusal carries the message the user sees.
using TScanReader = TReadResult (*)(const std::vector<uint8_t>& bytes, const TReadOptions& options);
// True when the bytes look like a file of the format (signature, header keys, layout). Never throws.
using TScanSniffer = bool (*)(const std::vector<uint8_t>& bytes);

// One row per format, and everything about the format in it: adding a format is a reader file and a row (plus
// its fuzz target); the File Options form, the batch tool's help and messages and the loaders are built from
// the table. A format with a writer is named by that writer's read-back format (scanio/writers.h).
struct TFormatDescriptor {
  int Code;
  const char* Name;       // shown in messages, status lines and by the batch tool
  const char* Extension;  // pattern of the file dialog; "*" for any
  bool Binary;
  TScanReader Reader;
  TScanSniffer Sniff;
  const char* OptionLabel;  // its line on the File Options form
  int FormPosition;         // its place on that form, from 1 (the TRU button traditionally sits third)
};

std::span<const TFormatDescriptor> ScanFormats();
// nullptr for a code outside 1..LastFormatCode().
const TFormatDescriptor* FindScanFormat(int code);
int LastFormatCode();
// The formats in their order on the File Options form.
std::vector<const TFormatDescriptor*> FormatsInFormOrder();

// The codes of every format that recognises the bytes, in table order.
std::vector<int> RecognisedFormats(const std::vector<uint8_t>& bytes);
// The one format that recognises the bytes; nothing when none or several do.
std::optional<int> RecognisedFormat(const std::vector<uint8_t>& bytes);

// The format code for a file when none is given: the one its content shows, else by extension where only one
// format uses it, else settingsFormat.
int FormatForFile(const std::string& path, int settingsFormat);
// The same for bytes already read.
int FormatForContent(const std::string& path, const std::vector<uint8_t>& bytes, int settingsFormat);

// The reader of the code; an unknown code is refused.
TReadResult ReadScan(int code, const std::vector<uint8_t>& bytes, const TReadOptions& options = {});

}  // namespace oreval
