// Fuzz target: the same bytes through every recogniser and every reader of the format table, and through
// the four writers and their read-back check after each accepted read. Nothing is kept between inputs.
#include "fuzz/fuzz_platform.h"
#include "scanio/format_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  for (const auto& format : oreval::ScanFormats()) oreval::fuzz::RunFormat(format.Code, data, size);
  return 0;
}
