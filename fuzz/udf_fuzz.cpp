// Fuzz target: the PHILIPS UDF reader.
#include "fuzz/fuzz_platform.h"
#include "scanio/philips.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunReader(&oreval::ReadUdfScan, data, size);
  return 0;
}
