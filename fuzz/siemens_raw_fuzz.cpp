// Fuzz target: the SIEMENS DIFFRAC-AT raw reader (all three generations).
#include "fuzz/fuzz_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunFormat(2, data, size);
  return 0;
}
