// Fuzz target: the ASC reader.
#include "fuzz/fuzz_platform.h"
#include "scanio/dfa_asc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunReader(&oreval::ReadAscScan, data, size);
  return 0;
}
