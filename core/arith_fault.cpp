// Floating-point flag checks behind ArithmeticFault.
#include "core/arith_fault.h"

#include <cfenv>

namespace oreval {

namespace {
// Tests the sticky floating-point flags around a computation: clear, compute, check.
constexpr int kFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
}

void ClearFloatingPointFlags() { std::feclearexcept(kFaultFlags); }

void CheckFloatingPoint() {
  if (std::fetestexcept(kFaultFlags)) {
    // Cleared before throwing, so the next check does not report this fault again.
    std::feclearexcept(kFaultFlags);
    throw ArithmeticFault();
  }
}

}  // namespace oreval
