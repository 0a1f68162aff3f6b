// The scan files the format tests know, each with the format code that reads it: fixtures of tests/data and
// the instrument files of the shared scan collection.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/scripted_platform.h"

namespace oreval::testing {

struct TKnownScan {
  const char* File;
  bool Shared;  // in the scan collection (else a fixture of tests/data)
  int Code;     // 0: no format's file
};

// The collection's files of every format that has some.
inline constexpr TKnownScan kCollectionScans[] = {
    {"raw_gen1_RAW/sample2.raw", true, 2},
    {"raw_gen2_RAW2/ZINCITE_brk_raw2.raw", true, 2},
    {"raw_gen3_RAW1.01/Cu3Au-1.raw", true, 2},
    {"raw_gen3_RAW1.01/BT86.raw", true, 2},
    {"raw_gen3_RAW1.01/format1.raw", true, 2},
    {"raw_gen3_RAW1.01/reductus_test2.raw", true, 2},
    {"stoe_RAW_1/stoe_aimat.raw", true, 10},
    {"philips_rd_V3RD/Sample2.rd", true, 9},
    {"philips_rd_V3RD/SAMPLE1.RD", true, 9},
    {"philips_udf/sample2.udf", true, 8},
    {"philips_udf/01H2W13.UDF", true, 8},
    {"xy_ascii/nacl01.dat", true, 3},
    // A comma-separated export under a title line is laid out as CRI, and the CRI reader reads it.
    {"xy_ascii/example_ocx.xy", true, 6},
    {"raw_v4_RAW4.00/TiO2.raw", true, 2},
    {"raw_v4_RAW4.00/TwoTheta_scan_scrambled.raw", true, 2},
    {"xrdml/XRD-918-16_10.xrdml", true, 15},
    {"xrdml/HL1-2_5-90_60min.xrdml", true, 15},
    {"brml/TiOF.brml", true, 16},
    {"rigaku_rasx/JO_KL_16_ZF_3_60deg.rasx", true, 17},
    {"rigaku_ras/rigaku_nims.ras", true, 18},
};

// The file's path; empty for a collection file that is not here (the unlicensed ones travel only with the
// collection).
inline std::string KnownScanPath(const TKnownScan& scan) {
  return scan.Shared ? SharedScanPath(scan.File) : FixturePath(scan.File);
}

// The given fixtures, then the collection's files.
inline std::vector<TKnownScan> WithCollectionScans(std::initializer_list<TKnownScan> fixtures) {
  std::vector<TKnownScan> scans(fixtures);
  scans.insert(scans.end(), std::begin(kCollectionScans), std::end(kCollectionScans));
  return scans;
}

}  // namespace oreval::testing
