// Fuzz target: the CRI reader.
#include "fuzz/fuzz_platform.h"
#include "scanio/text_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunReader(&oreval::ReadCriScan, data, size);
  return 0;
}
