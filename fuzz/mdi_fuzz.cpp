// Fuzz target: the JADE MDI reader.
#include "fuzz/fuzz_platform.h"
#include "scanio/mdi_dif_xda.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunReader(&oreval::ReadMdiScan, data, size);
  return 0;
}
