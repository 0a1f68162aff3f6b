// Fuzz target: the two-column ASCII reader.
#include "fuzz/fuzz_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunFormat(3, data, size);
  return 0;
}
