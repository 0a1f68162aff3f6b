// Fuzz target: the HDF5/NeXus reader (through libhdf5, opened at run time), its first and second frame.
#include "fuzz/fuzz_platform.h"
#include "scanio/hdf5_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  oreval::fuzz::RunFormat(19, data, size);
  const std::vector<uint8_t> bytes(data, data + size);
  oreval::fuzz::CheckReadResult(oreval::ReadHdf5Scan(bytes, {0, 0, 0.05f, 1}));
  return 0;
}
