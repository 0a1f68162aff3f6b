// The numerical error reporter: silent, as the numerical routines expect, but remembered for the caller.
#include "fit/nr_arrays.h"

namespace oreval::nr {
namespace {
thread_local std::string lastError;
}

void NumericalError(const std::string& text) { lastError = text; }
const std::string& LastNumericalError() { return lastError; }

}  // namespace oreval::nr
