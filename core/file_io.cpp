// Whole-file reads and atomic writes on POSIX.
#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace oreval {

// Reads and replaces whole files, and derives and checks file names. Reads return an empty
// optional on failure, which keeps an empty file distinct from a missing one. Writes fill a
// temporary file and then rename it over the target.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Placed beside the target because rename cannot cross file systems.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is retried; a partial one continues from the bytes already written.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // Keep the permissions a newly created file would get, not mkstemp's 0600.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat old {};
  // An existing target passes on its permission bits; a new file under umask 022 gets 0644.
  const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask);
  const bool ok = written == bytes.size() && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  // Closing comes first so that the descriptor is released even after a failed write, and the
  // rename runs only if everything before it succeeded.
  if (close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
  return WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::string NamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // A leading dot is part of the name: "run.1.dat" becomes "run.1", but ".dat" stays.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

bool IsPlainFileStem(const std::string& stem) {
  if (stem.empty() || stem == "." || stem == ".." || stem.size() > kMaxStemBytes) return false;
  // The explicit length 3 brings the null character into the search set.
  return stem.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace oreval
