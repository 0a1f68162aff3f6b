// Shared driver of the reader fuzz targets.
#include "fuzz/fuzz_platform.h"

#include <cstdlib>

#include "core/workspace.h"
#include "scanio/format_table.h"
#include "scanio/writers.h"

namespace oreval::fuzz {

// Drives one format's code over raw bytes and aborts when an accepted scan breaks the shared
// rules, which the fuzzer records as a crash. A result without a scan is a normal refusal and ends
// the run.
void CheckReadResult(const TReadResult& result) {
  if (!result.Scan) return;
  const TScanData& scan = *result.Scan;
  if (scan.Angles.size() != scan.Intensities.size() || scan.Count() > kMaxScanPoints) std::abort();
}

void RunFormat(int code, const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const TFormatDescriptor* format = FindScanFormat(code);
  (void)format->Sniff(bytes);
  const TReadResult result = format->Reader(bytes, TReadOptions{});
  CheckReadResult(result);
  if (!result.Scan) return;
  const TSettings settings;
  // The verdict is discarded: this pass exercises the code, not the comparison.
  for (const TScanWriter& writer : ScanWriters())
    (void)ReadBackProblem(writer, *result.Scan, writer.Encode(*result.Scan, settings));
}

}  // namespace oreval::fuzz
