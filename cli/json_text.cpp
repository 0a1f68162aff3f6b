// JSON texts of numbers and strings.
#include "cli/json_text.h"

#include <cmath>

#include "cli/commands.h"
#include "core/numtext.h"

namespace oreval::batch {

// Turns values into JSON tokens: a missing or non-finite number becomes null, since JSON has no
// NaN or infinity, and a string is quoted and escaped.
std::string JsonNumber(std::optional<double> value) {
  return value && std::isfinite(*value) ? ExactText(*value) : "null";
}

// The unsigned cast keeps UTF-8 bytes from being taken for control characters where char is
// signed.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += CFormat("\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace oreval::batch
