// Fuzz target: the settings text parser and its round trip through Set and Text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  oreval::TIniFile ini(text);
  (void)ini.Get("Oreval", "Lambda1");
  (void)ini.Get("   Oreval", "rawstring");
  ini.Set("Oreval", "Lambda2/Lambda1", "0.500000");
  const oreval::TIniFile again(ini.Text());
  if (again.Get("Oreval", "Lambda2/Lambda1").value_or("") != "0.500000") std::abort();
  return 0;
}
