// The program's version: one number, the build's (CMake's project version), wherever the program names itself.
#pragma once

#ifndef OREVAL_VERSION
#error "OREVAL_VERSION comes from the build (CMakeLists.txt)"
#endif

namespace oreval {

inline constexpr const char* kVersion = OREVAL_VERSION;

}  // namespace oreval
