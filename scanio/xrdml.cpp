// XRDML reader. Both schemas in use: the intensities of a scan in <intensities> (older files) or in
// <counts> (newer), the 2Theta positions as start/end or as a list, counting time and beam attenuation
// factors where present. Counts are loaded as stored; a note says when the file stores rates or
// attenuation factors. Several scans: the first is loaded, and a note says how many there are.
#include "scanio/xrdml.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "scanio/archive_xml.h"
#include "scanio/binary_reader.h"

namespace oreval {
namespace {

// Turns one scan of an XRDML document into a TScanData. ScansOf lists the scans of all
// measurements, options.Block picks one, and its intensities are paired with listed or computed
// 2Theta angles before a point is added. Wavelengths and notes follow once FinishScan has accepted
// the points. SniffXrdml works on the raw bytes alone and needs no parsing.
constexpr std::size_t kSniffWindow = 4096;

// Both nodes are handles into the parsed document and own nothing, so they are valid only as long
// as it lives. The measurement is kept because the wavelengths belong to it and not to the scan.
struct TXrdmlScan {
  pugi::xml_node Scan;
  pugi::xml_node Measurement;
};

// Block numbers run on through the measurements in document order: with two scans in the first and
// one in the second, block 2 is the scan of the second.
std::vector<TXrdmlScan> ScansOf(const pugi::xml_node& root) {
  std::vector<TXrdmlScan> scans;
  for (const pugi::xml_node& measurement : ChildrenNamed(root, "xrdMeasurement"))
    for (const pugi::xml_node& scan : ChildrenNamed(measurement, "scan")) scans.push_back({scan, measurement});
  return scans;
}

// Without a match the result is an empty node, which tests as false. A missing axis attribute
// reads as an empty string and so does not match.
pugi::xml_node TwoThetaPositions(const pugi::xml_node& dataPoints) {
  for (const pugi::xml_node& positions : ChildrenNamed(dataPoints, "positions"))
    if (std::string_view(positions.attribute("axis").value()) == "2Theta") return positions;
  return {};
}

// Looks for parts of the text, case included: "counts/s" and "cps" are rates, "counts" or a
// missing unit is not.
bool IsRateUnit(std::string_view unit) {
  return unit.find("/s") != std::string_view::npos || unit.find("cps") != std::string_view::npos ||
         unit.find("per second") != std::string_view::npos;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian), counted in 400-year eras from March.
long DaysFromCivil(long year, int month, int day) {
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// "YYYY-MM-DDTHH:MM:SS[.fff][Z|±HH:MM]" as seconds since 1970 UTC; nothing for any other text.
std::optional<double> IsoSeconds(std::string_view t) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, consumed = 0;
  double sec = 0;
  const std::string text(t.substr(0, 64));
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &y, &mo, &d, &h, &mi, &sec, &consumed) != 6 || mo < 1 ||
      mo > 12 || d < 1 || d > 31 || h > 24 || mi > 59 || !(sec >= 0 && sec < 61))
    return std::nullopt;
  double offset = 0;
  const std::string_view zone = std::string_view(text).substr(static_cast<std::size_t>(consumed));
  int zh = 0, zm = 0;
  if (!zone.empty() && (zone[0] == '+' || zone[0] == '-') &&
      std::sscanf(std::string(zone.substr(1)).c_str(), "%2d:%2d", &zh, &zm) == 2)
    offset = (zone[0] == '+' ? 1 : -1) * (zh * 3600.0 + zm * 60.0);
  return static_cast<double>(DaysFromCivil(y, mo, d)) * 86400.0 + h * 3600.0 + mi * 60.0 + sec - offset;
}

}  // namespace

TReadResult ReadXrdmlScan(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  pugi::xml_document doc;
  if (!ParseXml(doc, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    return RefuseDamaged(kXrdmlWhat, kReasonNotXml);
  const pugi::xml_node root = doc.document_element();
  if (LocalName(root) != "xrdMeasurements")
    return TReadResult::Refused("This is not a valid XRDML file!\nTry another, please!");
  const std::vector<TXrdmlScan> scans = ScansOf(root);
  if (scans.empty()) return RefuseDamaged(kXrdmlWhat, kReasonNoScan);
  const int blocks = static_cast<int>(scans.size());
  if (options.Block < 0 || options.Block >= blocks) return RefuseBlock(blocks, "scans", options.Block);
  const TXrdmlScan& chosen = scans[static_cast<std::size_t>(options.Block)];
  const pugi::xml_node dataPoints = ChildNamed(chosen.Scan, "dataPoints");
  pugi::xml_node values = ChildNamed(dataPoints, "counts");
  if (!values) values = ChildNamed(dataPoints, "intensities");
  const pugi::xml_node positions = TwoThetaPositions(dataPoints);
  if (!values || !positions) return RefuseDamaged(kXrdmlWhat, kReasonNoScan);

  const auto intensities = NumberList(values.text().get());
  if (!intensities) return RefuseDamaged(kXrdmlWhat, kReasonBadNumbers);
  const std::size_t count = intensities->size();
  std::vector<double> angles;
  if (const pugi::xml_node list = ChildNamed(positions, "listPositions")) {
    const auto listed = NumberList(list.text().get());
    if (!listed) return RefuseDamaged(kXrdmlWhat, kReasonBadNumbers);
    if (listed->size() != count) return RefuseDamaged(kXrdmlWhat, kReasonMismatch);
    angles = *listed;
  } else {
    const auto start = NumberOf(ChildNamed(positions, "startPosition"));
    const auto end = NumberOf(ChildNamed(positions, "endPosition"));
    if (!start || !end) return RefuseDamaged(kXrdmlWhat, kReasonAngles);
    const double step = count > 1 ? (*end - *start) / static_cast<double>(count - 1) : 0.0;
    for (std::size_t i = 0; i < count; ++i) angles.push_back(*start + step * static_cast<double>(i));
  }

  TScanData scan;
  const std::size_t kept = std::min<std::size_t>(count, static_cast<std::size_t>(kMaxScanPoints) + 1);
  for (std::size_t i = 0; i < kept; ++i) scan.Add(static_cast<float>(angles[i]), static_cast<float>((*intensities)[i]));
  if (!FinishScan(scan)) return RefuseDamaged(kXrdmlWhat, count == 0 ? kReasonNoScan : kReasonAngles);

  const pugi::xml_node wavelength = ChildNamed(chosen.Measurement, "usedWavelength");
  SetWavelengths(scan, NumberOf(ChildNamed(wavelength, "kAlpha1")), NumberOf(ChildNamed(wavelength, "kAlpha2")),
                 NumberOf(ChildNamed(wavelength, "ratioKAlpha2KAlpha1")));
  if (IsRateUnit(values.attribute("unit").value()))
    scan.Notes.push_back("The file stores count rates, not counts: they were loaded as stored.");
  if (ChildNamed(dataPoints, "beamAttenuationFactors"))
    scan.Notes.push_back("The file stores beam attenuation factors: the counts were loaded as stored.");
  if (const auto start = IsoSeconds(ChildNamed(ChildNamed(chosen.Scan, "header"), "startTimeStamp").text().get()))
    scan.FrameValues.emplace_back("time", *start);
  NoteBlocks(scan, blocks, "scans", options.Block);
  return TReadResult::Accepted(std::move(scan));
}

bool SniffXrdml(const std::vector<uint8_t>& bytes) {
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kSniffWindow));
  const std::size_t root = head.find("<xrdMeasurements");
  // The first character after white space and a UTF-8 byte order mark must be the first '<', so
  // text in front of the markup rules the file out even if the root's name occurs in it.
  return root != std::string_view::npos && head.find_first_not_of(" \t\r\n\xEF\xBB\xBF") == head.find('<');
}

}  // namespace oreval
