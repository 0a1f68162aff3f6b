// Fuzz target: the Rigaku RAS reader.
#include "fuzz/fuzz_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunFormat(18, data, size);
  return 0;
}
