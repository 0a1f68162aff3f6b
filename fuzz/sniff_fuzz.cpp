// Fuzz target: content recognition over all formats, then the reader of every format that claims the bytes, and
// the description of a file no format reads.
#include <cstdlib>

#include "fuzz/fuzz_platform.h"
#include "scanio/damage_hint.h"
#include "scanio/format_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  for (const int code : oreval::RecognisedFormats(bytes)) oreval::fuzz::CheckReadResult(oreval::ReadScan(code, bytes));
  if (!oreval::RecognisedFormat(bytes)) (void)oreval::DamagedFileHint(bytes);
  return 0;
}
