// Whole-file reads, atomic whole-file writes (temporary file in the same directory, then rename) and the
// file-name rule of the files the program names itself.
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

// The name part of a path: without directory (split at '/' and '\\', as stored paths may come from
// Windows) and without extension.
std::string NamePart(const std::string& path);

// A stem that names a file in its directory: not empty, not "." or "..", no separator, within the
// platform's name length together with the longest output extension.
bool IsPlainFileStem(const std::string& stem);
inline constexpr std::size_t kMaxStemBytes = 250;

}  // namespace oreval
