// The format table: adding a format is one reader file plus one row here.
#include "scanio/format_table.h"

#include "scanio/ascii_reader.h"
#include "scanio/dfa_asc.h"
#include "scanio/mdi_dif_xda.h"
#include "scanio/philips.h"
#include "scanio/siemens_raw.h"
#include "scanio/stoe_raw.h"
#include "scanio/text_formats.h"

namespace oreval {
namespace {

constexpr TFormatDescriptor kFormats[] = {
    {1, "DFA", "dfa", false, &ReadDfaScan, 1},
    {2, "SIEMENS DIFFRAC-AT raw", "raw", true, &ReadSiemensRaw},
    {3, "two-column ASCII", "*", false, &ReadAsciiScan},
    {4, "ICDD PD3", "pd3", false, &ReadPd3Scan},
    {5, "ZDS", "zds", false, &ReadZdsScan},
    {6, "CRI", "cri", false, &ReadCriScan},
    {7, "NEWMOD TRU", "tru", false, &ReadTruScan, 1},
    {8, "PHILIPS UDF", "udf", false, &ReadUdfScan, 1},
    {9, "PHILIPS RD", "rd", true, &ReadPhilipsRd},
    {10, "STOE raw", "raw", true, &ReadStoeRaw},
    {11, "JADE MDI", "mdi", false, &ReadMdiScan, 1},
    {12, "MacDiff DIF", "dif", true, &ReadMacDiffScan},
    {13, "ASC", "asc", false, &ReadAscScan, 1},
    {14, "XDA", "xda", false, &ReadXdaScan},
};

}  // namespace

std::span<const TFormatDescriptor> ScanFormats() { return kFormats; }

const TFormatDescriptor* FindScanFormat(int code) {
  for (const auto& f : kFormats)
    if (f.Code == code) return &f;
  return nullptr;
}

}  // namespace oreval
