// Number reading and formatting pinned to the "C" locale.
#include "core/numtext.h"

#include <locale.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace oreval {
namespace {

// Reads and formats numbers under one "C" locale object, created on first use and kept for the
// whole run. AtoF and AtoL pass it to the parsing call, while CFormat switches the calling thread
// to it and back.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

double AtoF(std::string_view text) {
  // A string_view need not end in a null character, which strtod_l requires.
  const std::string copy(text);
  return strtod_l(copy.c_str(), nullptr, CLocale());
}

long AtoL(std::string_view text) {
  const std::string copy(text);
  return strtol_l(copy.c_str(), nullptr, 10, CLocale());
}

std::string CFormat(const char* format, ...) {
  const locale_t previous = uselocale(CLocale());
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so the second pass needs one of its own.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(args);
  uselocale(previous);
  return out;
}

}  // namespace oreval
