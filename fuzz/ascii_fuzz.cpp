// Fuzz target: the two-column ASCII reader.
#include "fuzz/fuzz_platform.h"
#include "scanio/ascii_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunReader(&oreval::ReadAsciiScan, data, size);
  return 0;
}
