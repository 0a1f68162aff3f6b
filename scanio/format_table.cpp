// The format table: adding a format is one reader file plus one row here.
#include "scanio/format_table.h"

#include "scanio/ascii_reader.h"
#include "scanio/bruker_v4.h"
#include "scanio/dfa_asc.h"
#include "scanio/hdf5_reader.h"
#include "scanio/mdi_dif_xda.h"
#include "scanio/philips.h"
#include "scanio/rigaku.h"
#include "scanio/siemens_raw.h"
#include "scanio/stoe_raw.h"
#include "scanio/text_formats.h"
#include "scanio/xrdml.h"

namespace oreval {
namespace {

constexpr TFormatDescriptor kFormats[] = {
    {1, "DFA", "dfa", false, &ReadDfaScan, &SniffDfa},
    {2, "SIEMENS DIFFRAC-AT raw", "raw", true, &ReadSiemensRaw, &SniffSiemensRaw},
    {3, "two-column ASCII", "*", false, &ReadAsciiScan, &SniffAscii},
    {4, "ICDD PD3", "pd3", false, &ReadPd3Scan, &SniffPd3},
    {5, "ZDS", "zds", false, &ReadZdsScan, &SniffZds},
    {6, "CRI", "cri", false, &ReadCriScan, &SniffCri},
    {7, "NEWMOD TRU", "tru", false, &ReadTruScan, &SniffTru},
    {8, "PHILIPS UDF", "udf", false, &ReadUdfScan, &SniffUdf},
    {9, "PHILIPS RD", "rd", true, &ReadPhilipsRd, &SniffPhilipsRd},
    {10, "STOE raw", "raw", true, &ReadStoeRaw, &SniffStoeRaw},
    {11, "JADE MDI", "mdi", false, &ReadMdiScan, &SniffMdi},
    {12, "MacDiff DIF", "dif", true, &ReadMacDiffScan, &SniffMacDiff},
    {13, "ASC", "asc", false, &ReadAscScan, &SniffAsc},
    {14, "XDA", "xda", false, &ReadXdaScan, &SniffXda},
    {15, "PANalytical XRDML", "xrdml", false, &ReadXrdmlScan, &SniffXrdml},
    {16, "Bruker BRML", "brml", true, &ReadBrmlScan, &SniffBrml},
    {17, "Rigaku RASX", "rasx", true, &ReadRasxScan, &SniffRasx},
    {18, "Rigaku RAS", "ras", false, &ReadRasScan, &SniffRas},
    {19, "HDF5/NeXus", "h5", true, &ReadHdf5Scan, &SniffHdf5},
};

}  // namespace

std::span<const TFormatDescriptor> ScanFormats() { return kFormats; }

const TFormatDescriptor* FindScanFormat(int code) {
  for (const auto& f : kFormats)
    if (f.Code == code) return &f;
  return nullptr;
}

std::vector<int> RecognisedFormats(const std::vector<uint8_t>& bytes) {
  std::vector<int> codes;
  for (const auto& f : kFormats)
    if (f.Sniff(bytes)) codes.push_back(f.Code);
  return codes;
}

std::optional<int> RecognisedFormat(const std::vector<uint8_t>& bytes) {
  const std::vector<int> codes = RecognisedFormats(bytes);
  if (codes.size() != 1) return std::nullopt;
  return codes.front();
}

TReadResult ReadScan(int code, const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  const TFormatDescriptor* format = FindScanFormat(code);
  if (!format) return TReadResult::Refused("No reader for this file format; choose one in File Format Options.");
  return format->Reader(bytes, options);
}

}  // namespace oreval
