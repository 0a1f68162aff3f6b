// Shared driver of the reader fuzz targets.
#include "fuzz/fuzz_platform.h"

#include <cstdlib>

#include "core/arith_fault.h"

namespace oreval::fuzz {

void RunReader(TScanReader reader, const uint8_t* data, std::size_t size) {
  static Workspace ws;  // reused like the program reuses its arrays
  SilentPlatform platform;
  const std::vector<uint8_t> bytes(data, data + size);
  ws.Scan.Path = "fuzz.input";
  // Readers raise arithmetic faults on purpose; the load driver catches them at its recovery point.
  RunRecoverable(platform, [&] { reader(bytes, ws, platform); });
  if (ws.Scan.Count < 0 || ws.Scan.Count >= kScanCapacity) std::abort();
}

}  // namespace oreval::fuzz
