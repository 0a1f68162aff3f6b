// The container a refused file starts as, found from its first bytes.
#include "scanio/damage_hint.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace oreval {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The name of the first element of an XML text (after the declaration, comments and a DOCTYPE); "" if none.
std::string XmlRootName(std::string_view text) {
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
  for (std::size_t at = 0; at < text.size() && at < 4096;) {
    at = text.find('<', at);
    if (at == std::string_view::npos || at + 1 >= text.size()) return {};
    const char next = text[at + 1];
    if (next == '?' || next == '!') {  // declaration, comment or DOCTYPE
      const std::size_t end = text.find('>', at);
      if (end == std::string_view::npos) return {};
      at = end + 1;
      continue;
    }
    std::size_t end = at + 1;
    while (end < text.size() && !std::strchr(" \t\r\n/>", text[end])) ++end;
    std::string name(text.substr(at + 1, end - at - 1));
    const std::size_t colon = name.find(':');  // a namespace prefix
    return colon == std::string::npos ? name : name.substr(colon + 1);
  }
  return {};
}

struct TRootFormat {
  const char* Root;
  const char* Format;
};
constexpr TRootFormat kXmlRoots[] = {
    {"xrdMeasurements", "PANalytical XRDML"},
    {"RawData", "Bruker BRML (a member of the archive)"},
    {"RASXData", "Rigaku RASX (a member of the archive)"},
};

}  // namespace

std::string DamagedFileHint(const std::vector<uint8_t>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
  if (StartsWith(text, "PK\x03\x04") || StartsWith(text, "PK\x05\x06"))
    return "It starts as a zip archive, as Bruker BRML and Rigaku RASX files do, but no format can read it: "
           "the file looks damaged (cut short or corrupted).";
  if (StartsWith(text, "RAW"))
    return "It starts with the signature of a SIEMENS/Bruker raw file, but no format can read it: the file looks "
           "damaged.";
  const std::string root = XmlRootName(text);
  if (!root.empty() && (StartsWith(text, "<") || StartsWith(text, "\xEF\xBB\xBF<"))) {
    for (const TRootFormat& r : kXmlRoots)
      if (root == r.Root)
        return "It is XML with the root element <" + root + "> of " + r.Format +
               ", but no format can read it: the file looks damaged.";
    return "It is XML with the root element <" + root + ">, which no scan format uses.";
  }
  return {};
}

}  // namespace oreval
