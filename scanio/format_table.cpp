// The format table: adding a format is one reader file plus one row here.
#include "scanio/format_table.h"

#include "scanio/ascii_reader.h"

namespace oreval {
namespace {

constexpr TFormatDescriptor kFormats[] = {
    {1, "DFA", "dfa", false, nullptr},
    {2, "SIEMENS DIFFRAC-AT raw", "raw", true, nullptr},
    {3, "two-column ASCII", "*", false, &ReadAsciiScan},
    {4, "ICDD PD3", "pd3", false, nullptr},
    {5, "ZDS", "zds", false, nullptr},
    {6, "CRI", "cri", false, nullptr},
    {7, "NEWMOD TRU", "tru", false, nullptr},
    {8, "PHILIPS UDF", "udf", false, nullptr},
    {9, "PHILIPS RD", "rd", true, nullptr},
    {10, "STOE raw", "raw", true, nullptr},
    {11, "JADE MDI", "mdi", false, nullptr},
    {12, "MacDiff DIF", "dif", true, nullptr},
    {13, "ASC", "asc", false, nullptr},
    {14, "XDA", "xda", false, nullptr},
};

}  // namespace

std::span<const TFormatDescriptor> ScanFormats() { return kFormats; }

const TFormatDescriptor* FindScanFormat(int code) {
  for (const auto& f : kFormats)
    if (f.Code == code) return &f;
  return nullptr;
}

}  // namespace oreval
