// Recovery from floating-point faults: checked steps throw ArithmeticFault, recovery points report it once.
#pragma once

#include <stdexcept>
#include <utility>

#include "core/platform.h"

namespace oreval {

inline constexpr const char* kFloatingPointErrorText =
    "Floating Point Error!\n\nIt\u00b4s propable that we will catch it.. \nCheck the parameters!";
inline constexpr const char* kFloatingPointErrorCaption = "ERROR!";

class ArithmeticFault : public std::runtime_error {
 public:
  ArithmeticFault() : std::runtime_error("floating-point fault") {}
  // cause says in words what went wrong, for the message that reports it.
  explicit ArithmeticFault(const char* cause) : std::runtime_error(cause) {}
};

// Clears the division-by-zero, overflow and invalid-operation flags before a checked step.
void ClearFloatingPointFlags();
// Throws ArithmeticFault when one of those flags was raised since the last clear.
void CheckFloatingPoint();

// Runs one command as a recovery point: a fault shows the error box, clears the flags and returns false.
template <typename Command>
bool RunRecoverable(Platform& platform, Command&& command) {
  ClearFloatingPointFlags();
  try {
    std::forward<Command>(command)();
    return true;
  } catch (const ArithmeticFault&) {
    ClearFloatingPointFlags();
    platform.Message(kFloatingPointErrorText, kFloatingPointErrorCaption, TMsgIcon::Stop, true);
    return false;
  }
}

}  // namespace oreval
