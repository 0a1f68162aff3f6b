// Fuzz target: the ASC reader.
#include "core/arith_fault.h"
#include "fuzz/fuzz_platform.h"
#include "scanio/dfa_asc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  try {
    oreval::fuzz::RunReader(&oreval::ReadAscScan, data, size);
  } catch (const oreval::ArithmeticFault&) {
    // A zero step: the load driver's recovery point reports it and nothing is loaded.
  }
  return 0;
}
