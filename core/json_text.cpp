// Shortest exact number texts (std::to_chars) and JSON escapes.
#include "core/json_text.h"

#include <charconv>
#include <cmath>

#include "core/numtext.h"

namespace oreval {
namespace {

template <typename T>
std::string Shortest(T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string ExactText(float value) { return Shortest(value); }
std::string ExactText(double value) { return Shortest(value); }

std::string JsonNumber(double v) { return std::isfinite(v) ? ExactText(v) : "null"; }
std::string JsonNumber(float v) { return std::isfinite(v) ? ExactText(v) : "null"; }
std::string JsonNumber(std::optional<double> v) { return v ? JsonNumber(*v) : "null"; }

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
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

}  // namespace oreval
