// Fuzz target: the same bytes through every reader of the format table in turn, then through the four
// writers after each accepted load, which must cope with whatever the reader stored.
#include "core/arith_fault.h"
#include "fuzz/fuzz_platform.h"
#include "scanio/format_table.h"
#include "scanio/writers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static oreval::fuzz::SilentPlatform platform;
  static oreval::Workspace ws;
  const std::vector<uint8_t> bytes(data, data + size);
  for (const auto& format : oreval::ScanFormats()) {
    if (!format.Reader) continue;
    ws.Scan.Path = "fuzz.input";
    // As in the load driver, a reader may abandon the load through an arithmetic fault.
    bool accepted = false;
    oreval::RunRecoverable(platform, [&] { accepted = format.Reader(bytes, ws, platform); });
    if (ws.Scan.Count < 0 || ws.Scan.Count >= oreval::kScanCapacity) __builtin_trap();
    if (!accepted) continue;
    (void)oreval::SiemensRawBytes(ws.Scan, ws.Settings);
    (void)oreval::PhilipsRdBytes(ws.Scan);
    (void)oreval::AsciiScanText(ws.Scan);
    (void)oreval::XdaScanText(ws.Scan);
  }
  return 0;
}
