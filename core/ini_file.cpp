// Parsing and editing of the sectioned settings text.
#include "core/ini_file.h"

#include <algorithm>
#include <cctype>

namespace oreval {
namespace {

// Keeps a settings text as a list of raw lines and finds or edits single keys in it without
// reformatting the rest. The constructor cuts the text into lines, FindKey scans them from the top
// while tracking the current section, and Get and Set both go through FindKey, so they agree on
// which line holds a key. There is no index: a lookup parses the lines afresh, so an edit only has
// to change the list.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

TIniFile::TIniFile(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    // Text adds CR LF to every line, so a CR left here would be doubled on writing.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Lines_.push_back({line});
    pos = end + 1;
  }
}

// Only a '[' in the first column opens a section, and text after the first ']' is ignored: for
// "[ab]x" close is 3 and the two characters from index 1 are returned.
std::optional<std::string> TIniFile::SectionOf(const std::string& line) {
  // The name is everything between '[' and ']', blanks included.
  if (line.empty() || line[0] != '[') return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string::npos) return std::nullopt;
  return line.substr(1, close - 1);
}

bool TIniFile::SplitKeyValue(const std::string& line, std::string& key, std::string& value) {
  const std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == ';') return false;
  // Cutting at the first '=' lets a value contain more of them: "a = b=c" gives key "a" and value
  // "b=c". An empty value is accepted, an empty key is not.
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(std::string_view(line).substr(0, eq));
  value = Trim(std::string_view(line).substr(eq + 1));
  return !key.empty();
}

// A section may occur in several blocks; all of them are searched and the first matching line
// wins. The result is an index into Lines_, or -1.
int TIniFile::FindKey(std::string_view section, std::string_view key) const {
  bool inSection = false;
  std::string k, v;
  for (std::size_t i = 0; i < Lines_.size(); ++i) {
    if (auto name = SectionOf(Lines_[i].Raw)) {
      inSection = SameIgnoringCase(*name, section);
      continue;
    }
    if (inSection && SplitKeyValue(Lines_[i].Raw, k, v) && SameIgnoringCase(k, Trim(key))) return static_cast<int>(i);
  }
  return -1;
}

std::optional<std::string> TIniFile::Get(std::string_view section, std::string_view key) const {
  const int index = FindKey(section, key);
  if (index < 0) return std::nullopt;
  std::string k, v;
  SplitKeyValue(Lines_[index].Raw, k, v);
  return v;
}

void TIniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string line(key);
  line.append("=").append(value);
  const int index = FindKey(section, key);
  if (index >= 0) {
    Lines_[index].Raw = line;
    return;
  }
  // Append to the end of the section's last block, or start the section at the end of the file.
  int last = -1;
  bool inSection = false;
  for (std::size_t i = 0; i < Lines_.size(); ++i) {
    if (auto name = SectionOf(Lines_[i].Raw)) {
      inSection = SameIgnoringCase(*name, section);
      if (inSection) last = static_cast<int>(i);
      continue;
    }
    // Blank lines do not move last, so a new key lands directly after the block's final text,
    // ahead of the blank lines that separate it from the next section.
    if (inSection && !Trim(Lines_[i].Raw).empty()) last = static_cast<int>(i);
  }
  if (last < 0) {
    std::string header = "[";
    header.append(section).append("]");
    Lines_.push_back({header});
    Lines_.push_back({line});
  } else {
    Lines_.insert(Lines_.begin() + last + 1, {line});
  }
}

std::string TIniFile::Text() const {
  std::string out;
  for (const auto& line : Lines_) out += line.Raw + "\r\n";
  return out;
}

}  // namespace oreval
