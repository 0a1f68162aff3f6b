// Shared parts of the readers of today's diffractometer files: bounded reads of zip archive members,
// XML element look-ups by local name, number lists and the finishing rules of a point list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanio/scan_data.h"

namespace pugi {
class xml_node;
class xml_document;
}  // namespace pugi

namespace oreval {

// No archive member may expand beyond this; a larger one counts as damage (zip bombs).
inline constexpr std::size_t kMaxMemberBytes = 64u << 20;

// True when the bytes start like a zip archive ("PK\3\4").
bool LooksLikeZip(const std::vector<uint8_t>& bytes);
// The named member of the zip archive held in bytes, read in memory only; nothing when the bytes are not
// an archive, the member is absent or damaged, or it expands beyond limit.
std::optional<std::string> ReadZipMember(const std::vector<uint8_t>& bytes, const std::string& name,
                                         std::size_t limit = kMaxMemberBytes);
// The names of the archive's members; empty when the bytes are not a readable archive.
std::vector<std::string> ZipMemberNames(const std::vector<uint8_t>& bytes);

// Parses text into doc (no DTD entities are expanded); false when it is no well-formed document.
bool ParseXml(pugi::xml_document& doc, std::string_view text);
// The element name without its namespace prefix.
std::string_view LocalName(const pugi::xml_node& node);
// The first child element, or the first element anywhere below, with the local name; empty when none.
pugi::xml_node ChildNamed(const pugi::xml_node& node, std::string_view name);
pugi::xml_node DescendantNamed(const pugi::xml_node& node, std::string_view name);
// Every child element with the local name.
std::vector<pugi::xml_node> ChildrenNamed(const pugi::xml_node& node, std::string_view name);
// The element's text (or the attribute's value) as a number; nothing when empty or not a number.
std::optional<double> NumberOf(const pugi::xml_node& node);
std::optional<double> NumberOfAttribute(const pugi::xml_node& node, const char* attribute);

// The whitespace-separated numbers of a list; nothing when a token is not a number.
std::optional<std::vector<double>> NumberList(std::string_view text);
// A token that is wholly a decimal number (C strtod syntax, finite).
std::optional<double> ParseNumber(std::string_view token);

// Sets the wavelengths a file gives (positive values only) and their weighted mean.
void SetWavelengths(TScanData& scan, std::optional<double> alpha1, std::optional<double> alpha2,
                    std::optional<double> ratio);
// Range and step of the points read, the cut at the capacity (with its note); false when the angles are
// not finite or the scan has no points.
bool FinishScan(TScanData& scan);
// Records how many blocks (scans, ranges, routes) the file holds, with a note naming the one loaded when
// there are several.
void NoteBlocks(TScanData& scan, int blocks, const char* what, int loaded);
// The refusal of a block number the file does not have.
TReadResult RefuseBlock(int blocks, const char* what, int wanted);

// "<what> is damaged:\n<reason>\nTry another, please!"
TReadResult RefuseDamaged(const char* what, const char* reason);
// The refusal of an archive format when the zip library cannot be opened on this machine; nothing when it can.
std::optional<TReadResult> RefuseWithoutZip(const char* what);

inline constexpr const char* kReasonNotXml = "It is not a well-formed XML document.";
inline constexpr const char* kReasonNoScan = "It holds no scan data.";
inline constexpr const char* kReasonBadNumbers = "Its intensities or angles are not numbers.";
inline constexpr const char* kReasonMismatch = "Its angles and intensities do not pair up.";
inline constexpr const char* kReasonArchive = "Its archive is damaged, or lacks the member holding the scan.";
inline constexpr const char* kReasonAngles = "Its angles are not usable.";

}  // namespace oreval
