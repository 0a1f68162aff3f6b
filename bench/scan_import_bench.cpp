// Loading today's scan files: a 30 000-point XRDML document through the format table's reader.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/numtext.h"
#include "scanio/format_table.h"

namespace {

// Builds an XRDML document in memory and times the reader on its bytes, so no disk access enters
// the figure. The counts form one blank-separated list, while the angles are given only by their
// start and end.
std::vector<uint8_t> XrdmlOf(int points) {
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                     R"(<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/2.0"><xrdMeasurement>)"
                     R"(<usedWavelength><kAlpha1>1.5405980</kAlpha1><kAlpha2>1.5444260</kAlpha2></usedWavelength>)"
                     R"(<scan><dataPoints><positions axis="2Theta" unit="deg"><startPosition>5</startPosition>)"
                     R"(<endPosition>155</endPosition></positions><commonCountingTime>40</commonCountingTime>)"
                     R"(<counts unit="counts">)";
  // 7919 and 50000 share no factor, so the remainders do not repeat within 30000 points. The
  // counts run 1000, 8919, 16838 and so on, staying between 1000 and 50999, which mixes numbers of
  // four and five digits.
  for (int i = 0; i < points; ++i) text += oreval::CFormat("%d ", 1000 + (i * 7919) % 50000);
  text += "</counts></dataPoints></scan></xrdMeasurement></xrdMeasurements>";
  return {text.begin(), text.end()};
}

void BM_ReadXrdml30000(benchmark::State& state) {
  const std::vector<uint8_t> bytes = XrdmlOf(30000);
  for (auto _ : state) {
    oreval::TReadResult result = oreval::ReadScan(15, bytes);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadXrdml30000)->Unit(benchmark::kMillisecond);

}  // namespace
