// Fuzz target: the XDA reader.
#include "fuzz/fuzz_platform.h"
#include "scanio/mdi_dif_xda.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunReader(&oreval::ReadXdaScan, data, size);
  return 0;
}
