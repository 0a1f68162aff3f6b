// Rigaku readers. RAS: "*KEY "value"" header lines between *RAS_HEADER_START and *RAS_HEADER_END, then
// "angle counts [attenuator factor]" lines between *RAS_INT_START and *RAS_INT_END; a file may hold
// several such blocks, of which the first is loaded. RASX: a zip whose Data<k>/Profile0.txt holds the same
// lines (tab-separated) and whose Data<k>/MesurementConditions0.xml (so spelt by the instrument) holds the
// wavelengths. Counts are multiplied by the attenuator factor where the column is present.
#include "scanio/rigaku.h"

#include <pugixml.hpp>
#include <string>

#include "scanio/archive_xml.h"
#include "scanio/binary_reader.h"

namespace oreval {
namespace {

constexpr std::size_t kSniffWindow = 4096;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view WithoutBom(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  return text;
}

// Splits at "\n", dropping a "\r" before it.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Adds the points of profile lines; false at a line that is not two or three numbers.
bool AddProfileLines(TScanData& scan, const std::vector<std::string_view>& lines, std::size_t first, std::size_t end) {
  for (std::size_t i = first; i < end && scan.Count() <= kMaxScanPoints; ++i) {
    const auto values = NumberList(lines[i]);
    if (!values) return false;
    if (values->empty()) continue;
    if (values->size() < 2 || values->size() > 3) return false;
    const double factor = values->size() == 3 ? (*values)[2] : 1.0;
    scan.Add(static_cast<float>((*values)[0]), static_cast<float>((*values)[1] * factor));
  }
  return true;
}

// The quoted value of a "*KEY "value"" header line.
std::optional<double> RasValue(std::string_view line, std::string_view key) {
  if (line.substr(0, key.size()) != key || line.size() == key.size() || line[key.size()] != ' ') return std::nullopt;
  std::string_view value = line.substr(key.size() + 1);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return ParseNumber(value);
}

pugi::xml_node FirstNamed(const pugi::xml_document& doc, std::string_view name) { return DescendantNamed(doc, name); }

}  // namespace

TReadResult ReadRasScan(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  const std::vector<std::string_view> lines = Lines(WithoutBom(AsText(bytes)));
  std::optional<double> alpha1, alpha2;
  std::size_t dataStart = 0, dataEnd = 0;
  int blocks = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const int chosen = options.Block + 1;
    if (line.substr(0, 14) == "*RAS_INT_START") {
      if (++blocks == chosen) dataStart = dataEnd = i + 1;
    } else if (line.substr(0, 12) == "*RAS_INT_END") {
      if (blocks == chosen && dataEnd == dataStart) dataEnd = i;
    } else if (blocks < chosen) {
      if (auto v = RasValue(line, "*HW_XG_WAVE_LENGTH_ALPHA1")) alpha1 = v;
      if (auto v = RasValue(line, "*HW_XG_WAVE_LENGTH_ALPHA2")) alpha2 = v;
    }
  }
  if (blocks == 0) return RefuseDamaged(kRasWhat, kReasonNoScan);
  if (options.Block < 0 || options.Block >= blocks) return RefuseBlock(blocks, "scans", options.Block);
  // A file cut inside the block holds the lines up to its end.
  if (dataEnd == dataStart) {
    dataEnd = dataStart;
    while (dataEnd < lines.size() && (lines[dataEnd].empty() || lines[dataEnd].front() != '*')) ++dataEnd;
  }
  TScanData scan;
  if (!AddProfileLines(scan, lines, dataStart, dataEnd)) return RefuseDamaged(kRasWhat, kReasonBadNumbers);
  if (!FinishScan(scan)) return RefuseDamaged(kRasWhat, scan.Count() == 0 ? kReasonNoScan : kReasonAngles);
  SetWavelengths(scan, alpha1, alpha2, std::nullopt);
  NoteBlocks(scan, blocks, "scans", options.Block);
  return TReadResult::Accepted(std::move(scan));
}

TReadResult ReadRasxScan(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  if (auto refusal = RefuseWithoutZip(kRasxWhat)) return *refusal;
  int blocks = 0;
  for (const std::string& name : ZipMemberNames(bytes))
    if (name.size() > 17 && name.substr(0, 4) == "Data" && name.ends_with("/Profile0.txt")) ++blocks;
  if (blocks > 1 && (options.Block < 0 || options.Block >= blocks)) return RefuseBlock(blocks, "scans", options.Block);
  const std::string folder = "Data" + std::to_string(blocks > 1 ? options.Block : 0) + "/";
  const std::optional<std::string> profile = ReadZipMember(bytes, folder + "Profile0.txt");
  if (!profile) return RefuseDamaged(kRasxWhat, kReasonArchive);
  const std::vector<std::string_view> lines = Lines(WithoutBom(*profile));
  TScanData scan;
  if (!AddProfileLines(scan, lines, 0, lines.size())) return RefuseDamaged(kRasxWhat, kReasonBadNumbers);
  if (!FinishScan(scan)) return RefuseDamaged(kRasxWhat, scan.Count() == 0 ? kReasonNoScan : kReasonAngles);

  for (const char* name : {"MesurementConditions0.xml", "MeasurementConditions0.xml"}) {
    const std::optional<std::string> conditions = ReadZipMember(bytes, folder + name);
    pugi::xml_document doc;
    if (!conditions || !ParseXml(doc, *conditions)) continue;
    SetWavelengths(scan, NumberOf(FirstNamed(doc, "WavelengthKalpha1")), NumberOf(FirstNamed(doc, "WavelengthKalpha2")),
                   std::nullopt);
    break;
  }
  NoteBlocks(scan, blocks, "scans", blocks > 1 ? options.Block : 0);
  return TReadResult::Accepted(std::move(scan));
}

bool SniffRas(const std::vector<uint8_t>& bytes) {
  const std::string_view head = WithoutBom(AsText(bytes).substr(0, kSniffWindow));
  return head.starts_with("*RAS_DATA_START") || head.starts_with("*RAS_HEADER_START");
}

bool SniffRasx(const std::vector<uint8_t>& bytes) {
  if (!LooksLikeZip(bytes)) return false;
  for (const std::string& name : ZipMemberNames(bytes))
    if (name == "Data0/Profile0.txt") return true;
  return false;
}

}  // namespace oreval
