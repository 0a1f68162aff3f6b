// Fuzz target: the STOE raw reader behind its file dialog.
#include "fuzz/fuzz_platform.h"
#include "scanio/stoe_raw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunReader(&oreval::ParseStoeRaw, data, size);
  return 0;
}
