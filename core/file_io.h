// Whole-file reads and atomic whole-file writes (temporary file in the same directory, then rename).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace oreval {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);
// The whole file as text, byte for byte.
std::optional<std::string> ReadTextFile(const std::string& path);
// Never leaves a half-written target: on any failure the old file stays as it was.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteFileAtomically(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

}  // namespace oreval
