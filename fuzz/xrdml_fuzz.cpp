// Fuzz target: the PANalytical XRDML reader.
#include "fuzz/fuzz_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunFormat(15, data, size);
  return 0;
}
