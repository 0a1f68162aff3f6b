// The format table: adding a format is one reader file plus one row here.
#include "scanio/format_table.h"

#include <algorithm>
#include <cctype>

#include "core/file_io.h"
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
    {1, "DFA", "dfa", false, &ReadDfaScan, &SniffDfa, "*.DFA      Oreval scan text, one intensity per line", 1},
    {2, "SIEMENS DIFFRAC-AT raw", "raw", true, &ReadSiemensRaw, &SniffSiemensRaw,
     "*.RAW     SIEMENS Diffrac Files Vers.2, (1 Range) ", 2},
    {3, "two-column ASCII", "*", false, &ReadAsciiScan, &SniffAscii,
     "*.*            ASCII ; angles and intensities (2 columns)  ", 4},
    {4, "ICDD PD3", "pd3", false, &ReadPd3Scan, &SniffPd3, "*.PD3;      ICDD Format", 5},
    {5, "ZDS", "zds", false, &ReadZdsScan, &SniffZds, "*.ZDS;      ZDS X-ray software", 6},
    {6, "CRI", "cri", false, &ReadCriScan, &SniffCri, "*.CRI;       CRI diffractometer software", 7},
    {7, "NEWMOD TRU", "tru", false, &ReadTruScan, &SniffTru, "*.TRU      NEWMOD", 3},
    {8, "PHILIPS UDF", "udf", false, &ReadUdfScan, &SniffUdf, "*.UDF      PHILIPS, ASCII files", 8},
    {9, "PHILIPS RD", "rd", true, &ReadPhilipsRd, &SniffPhilipsRd, "*.RD        PHILIPS, raw data", 9},
    {10, "STOE raw", "raw", true, &ReadStoeRaw, &SniffStoeRaw, "*.RAW     STOE raw files", 10},
    {11, "JADE MDI", "mdi", false, &ReadMdiScan, &SniffMdi, "*.MDI      JADE - RIGAKU (?\?\?\?)", 11},
    {12, "MacDiff DIF", "dif", true, &ReadMacDiffScan, &SniffMacDiff, "*.DIF       MacDiff", 12},
    {13, "ASC", "asc", false, &ReadAscScan, &SniffAsc, "*.ASC      converted RAW file", 13},
    {14, "XDA", "xda", false, &ReadXdaScan, &SniffXda, "*XDA       Rietveld files", 14},
    {15, "PANalytical XRDML", "xrdml", false, &ReadXrdmlScan, &SniffXrdml, "*.XRDML  PANalytical XRDML", 15},
    {16, "Bruker BRML", "brml", true, &ReadBrmlScan, &SniffBrml, "*.BRML    Bruker BRML", 16},
    {17, "Rigaku RASX", "rasx", true, &ReadRasxScan, &SniffRasx, "*.RASX    Rigaku RASX", 17},
    {18, "Rigaku RAS", "ras", false, &ReadRasScan, &SniffRas, "*.RAS      Rigaku RAS", 18},
    {19, "HDF5/NeXus", "h5", true, &ReadHdf5Scan, &SniffHdf5, "*.H5       HDF5/NeXus frames (NXdata, 2theta axis)", 19},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const TFormatDescriptor> ScanFormats() { return kFormats; }

int LastFormatCode() {
  int last = 0;
  for (const TFormatDescriptor& f : kFormats) last = std::max(last, f.Code);
  return last;
}

std::vector<const TFormatDescriptor*> FormatsInFormOrder() {
  std::vector<const TFormatDescriptor*> order;
  for (const TFormatDescriptor& f : kFormats) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(), [](const TFormatDescriptor* a, const TFormatDescriptor* b) {
    return a->FormPosition < b->FormPosition;
  });
  return order;
}

const TFormatDescriptor* FindScanFormat(int code) {
  // Rows are matched by Code and not by position: code 1 sits at index 0.
  for (const auto& f : kFormats)
    if (f.Code == code) return &f;
  return nullptr;
}

std::vector<int> RecognisedFormats(const std::vector<uint8_t>& bytes) {
  std::vector<int> codes;
  // The loop goes on after a match, which lets RecognisedFormat detect ambiguity.
  for (const auto& f : kFormats)
    if (f.Sniff(bytes)) codes.push_back(f.Code);
  return codes;
}

std::optional<int> RecognisedFormat(const std::vector<uint8_t>& bytes) {
  const std::vector<int> codes = RecognisedFormats(bytes);
  // Two matches, say codes 2 and 10, give nothing rather than the earlier row.
  if (codes.size() != 1) return std::nullopt;
  return codes.front();
}

TReadResult ReadScan(int code, const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  const TFormatDescriptor* format = FindScanFormat(code);
  // The bytes are not sniffed here, so a reader may be handed another format's file and has to
  // refuse it by itself.
  if (!format) return TReadResult::Refused("No reader for this file format; choose one in File Format Options.");
  return format->Reader(bytes, options);
}

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

int FormatForFile(const std::string& path, int settingsFormat) {
  const auto bytes = ReadWholeFile(path);
  return FormatForContent(path, bytes ? *bytes : std::vector<uint8_t>{}, settingsFormat);
}

int FormatForContent(const std::string& path, const std::vector<uint8_t>& bytes, int settingsFormat) {
  if (const auto code = RecognisedFormat(bytes)) return *code;
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return settingsFormat;
  const std::string ext = Lower(path.substr(dot + 1));
  int found = 0, matches = 0;
  for (const auto& f : ScanFormats()) {
    if (ext == f.Extension) {
      found = f.Code;
      ++matches;
    }
  }
  return matches == 1 ? found : settingsFormat;
}

}  // namespace oreval
