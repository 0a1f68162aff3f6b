// A small option reader: flags, options with values, and positional words.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/json_text.h"

namespace oreval::batch {

class TOptions {
 public:
  // valueOptions take that many following words (every occurrence is kept); flags take none.
  TOptions(std::map<std::string, int> valueOptions, std::set<std::string> flags)
      : ValueOptions_(std::move(valueOptions)), Flags_(std::move(flags)) {}

  // False with a message on err for an unknown option or a missing value.
  bool Parse(const std::vector<std::string>& args, std::ostream& err);

  bool Has(const std::string& name) const { return Seen_.count(name) != 0; }
  std::optional<std::string> Value(const std::string& name) const;
  const std::vector<std::string>& Values(const std::string& name) const;
  const std::vector<std::string>& Positional() const { return Positional_; }

 private:
  std::map<std::string, int> ValueOptions_;
  std::set<std::string> Flags_;
  std::set<std::string> Seen_;
  std::map<std::string, std::vector<std::string>> Values_;
  std::vector<std::string> Positional_;
};

// The derivative options both analyses take, --deriv-order D and --deriv-points P (whole numbers 0 to 9, as the
// dialogs' one-digit fields); fields stay as they are when an option is absent. False after a usage message.
bool ReadDerivativeOptions(const TOptions& options, int& order, int& points, std::ostream& err);
// The folder --out names, created with its parents when missing, ending with '/'; empty for the working
// directory. Nothing after a message when it cannot be made.
std::optional<std::string> OutputFolder(const TOptions& options, std::ostream& err);

// Integer and number arguments: the whole word must be a number.
std::optional<int> ParseInt(const std::string& text);
std::optional<double> ParseNumber(const std::string& text);

// An option whose value must be one of a few numbers (absent: field unchanged); false after a usage message.
template <typename T>
bool ReadChoice(const TOptions& options, const char* name, std::initializer_list<double> allowed, T& field,
                std::ostream& err) {
  const auto text = options.Value(name);
  if (!text) return true;
  const auto v = ParseNumber(*text);
  for (double a : allowed) {
    if (v && *v == a) {
      field = static_cast<T>(a);
      return true;
    }
  }
  err << "oreval-batch: " << name << " takes one of";
  for (double a : allowed) err << ' ' << ExactText(a);
  err << '\n';
  return false;
}

}  // namespace oreval::batch
