// A sectioned settings text that keeps every line it does not change.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oreval {

// Section names match literally (leading blanks count) but ignore letter case; keys ignore case and
// surrounding blanks and may contain '/'. Unknown sections, keys, comments and blank lines survive a
// round trip unchanged.
class TIniFile {
 public:
  TIniFile() = default;
  explicit TIniFile(std::string_view text);

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);
  std::string Text() const;  // lines ended with CR LF

 private:
  struct Line {
    std::string Raw;
  };
  std::vector<Line> Lines_;

  static std::optional<std::string> SectionOf(const std::string& line);
  static bool SplitKeyValue(const std::string& line, std::string& key, std::string& value);
  int FindKey(std::string_view section, std::string_view key) const;
};

}  // namespace oreval
