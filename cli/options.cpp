// Option parsing for the batch tool.
#include "cli/options.h"

#include <filesystem>

#include "core/numtext.h"

namespace oreval::batch {

// Sorts the words of a command line into flags, options with their values, and positional words,
// and converts words to numbers under strict whole-word rules. Parse fills the containers that
// Value and Values read, so it has to run before them. It asks ParseNumber about words with a
// leading dash, which keeps a negative number such as -5 among the positional words.
bool TOptions::Parse(const std::vector<std::string>& args, std::ostream& err) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 1 && a[0] == '-' && !ParseNumber(a)) {
      if (Flags_.count(a)) {
        Seen_.insert(a);
      } else if (const auto it = ValueOptions_.find(a); it != ValueOptions_.end()) {
        // The last value would sit at i + it->second: with 3 words, a two-value option at i = 1
        // would need index 3 and is refused. Value words are taken as they stand, even with a
        // leading dash.
        if (i + static_cast<std::size_t>(it->second) >= args.size()) {
          err << "oreval-batch: option " << a << (it->second == 1 ? " needs a value\n" : " needs two values\n");
          return false;
        }
        Seen_.insert(a);
        for (int k = 0; k < it->second; ++k) Values_[a].push_back(args[++i]);
      } else {
        err << "oreval-batch: unknown option " << a << '\n';
        return false;
      }
    } else {
      Positional_.push_back(a);
    }
  }
  return true;
}

std::optional<std::string> TOptions::Value(const std::string& name) const {
  const auto it = Values_.find(name);
  if (it == Values_.end() || it->second.empty()) return std::nullopt;
  // A repeated option yields its last value here, while Values gives them all in order.
  return it->second.back();
}

const std::vector<std::string>& TOptions::Values(const std::string& name) const {
  static const std::vector<std::string> kNone;
  const auto it = Values_.find(name);
  return it == Values_.end() ? kNone : it->second;
}

bool ReadDerivativeOptions(const TOptions& options, int& order, int& points, std::ostream& err) {
  for (const auto& [name, field] :
       {std::pair<const char*, int*>{"--deriv-order", &order}, {"--deriv-points", &points}}) {
    const auto text = options.Value(name);
    if (!text) continue;
    const auto v = ParseInt(*text);
    if (!v || *v < 0 || *v > 9) {
      err << "oreval-batch: " << name << " takes a whole number from 0 to 9\n";
      return false;
    }
    *field = *v;
  }
  return true;
}

std::optional<std::string> OutputFolder(const TOptions& options, std::ostream& err) {
  std::string folder = options.Value("--out").value_or("");
  if (folder.empty()) return folder;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) {
    err << "oreval-batch: cannot create the output folder '" << folder << "'\n";
    return std::nullopt;
  }
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::optional<int> ParseInt(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  return static_cast<int>(AtoL(text));
}

std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const double v = AtoF(text);
  // Accept only when the text is entirely a number: re-check with the same prefix rules.
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  }
  // An exponent needs a mantissa digit before it and a digit of its own: 1e5 and 5.E-3 pass, 1e
  // and e5 do not.
  if (digits && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool expDigits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, expDigits = true;
    if (!expDigits) return std::nullopt;
  }
  if (!digits || i != text.size()) return std::nullopt;
  return v;
}

}  // namespace oreval::batch
