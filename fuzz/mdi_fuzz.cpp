// Fuzz target: the JADE MDI reader.
#include "fuzz/fuzz_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunFormat(11, data, size);
  return 0;
}
