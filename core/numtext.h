// Locale-independent number reading (C atof/atol semantics) and printf-style formatting with '.' decimals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace oreval {

// Skips leading blanks, stops at the first character that does not fit, 0 when there is no number.
double AtoF(std::string_view text);
long AtoL(std::string_view text);

// The 16-bit store of an integer read with AtoL, as a C assignment to a short does it.
inline int16_t ToInt16(long value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(value)));
}

// printf formatting in the "C" locale whatever the process locale is.
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace oreval
