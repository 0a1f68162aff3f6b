// Fuzz target: the instrument model section of the standard file, its round trip, and the shape the analyses take
// from a file that may hold one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/instrument_function.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)oreval::ChooseInstrumentShape(text, 45.0);
  const oreval::TStandardContent content = oreval::ReadStandardFile(text);
  if (const auto model = oreval::ReadInstrumentModel(text)) {
    // Storing the model read keeps the entries and reads back the same laws.
    const std::string again =
        oreval::StandardFileText(content.Lines, oreval::TailWithInstrumentModel(content.Tail, *model));
    const auto back = oreval::ReadInstrumentModel(again);
    if (!back || back->Full.U != model->Full.U || back->ExponentRight.B != model->ExponentRight.B) std::abort();
    // The section leaves the entries as the file without it reads them.
    if (oreval::ReadStandardLines(again) !=
        oreval::ReadStandardLines(oreval::StandardFileText(content.Lines, content.Tail)))
      std::abort();
  }
  return 0;
}
