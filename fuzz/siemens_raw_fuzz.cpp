// Fuzz target: the SIEMENS DIFFRAC-AT raw reader (all three generations).
#include "fuzz/fuzz_platform.h"
#include "scanio/siemens_raw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunReader(&oreval::ReadSiemensRaw, data, size);
  return 0;
}
