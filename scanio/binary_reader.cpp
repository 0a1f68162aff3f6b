// Positioned little-endian reads that never step outside the file's bytes.
#include "scanio/binary_reader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/little_endian.h"

namespace oreval {
namespace {

// Decodes little-endian numbers at any byte offset of a file held in memory, and reports what does
// not fit instead of reading past the end. The single-value reads ask Fits and answer nullopt,
// while the block reads ask Available and deliver fewer values. Both helpers subtract the offset
// from the file size only after checking it, because offset + size could wrap around for a huge
// offset. No state is kept between calls, so reads may come in any order.
bool Fits(const std::vector<uint8_t>& file, std::size_t offset, std::size_t size) {
  return offset <= file.size() && size <= file.size() - offset;
}

// Whole values of `size` bytes that fit between offset and the end of the file, at most count.
std::size_t Available(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count, std::size_t size) {
  // Past the end the unsigned subtraction below would wrap to a huge count.
  if (offset >= file.size()) return 0;
  // The division drops a partial last value: 10 bytes left at size 4 give 2 values.
  return std::min(count, (file.size() - offset) / size);
}

}  // namespace

std::optional<int16_t> ReadInt16At(const std::vector<uint8_t>& file, std::size_t offset) {
  if (!Fits(file, offset, 2)) return std::nullopt;
  return GetInt16LE(file.data() + offset);
}

std::optional<uint16_t> ReadUInt16At(const std::vector<uint8_t>& file, std::size_t offset) {
  if (!Fits(file, offset, 2)) return std::nullopt;
  return GetUInt16LE(file.data() + offset);
}

std::optional<int32_t> ReadInt32At(const std::vector<uint8_t>& file, std::size_t offset) {
  if (!Fits(file, offset, 4)) return std::nullopt;
  return GetInt32LE(file.data() + offset);
}

std::optional<float> ReadFloatAt(const std::vector<uint8_t>& file, std::size_t offset) {
  if (!Fits(file, offset, 4)) return std::nullopt;
  return GetFloatLE(file.data() + offset);
}

std::optional<double> ReadDoubleAt(const std::vector<uint8_t>& file, std::size_t offset) {
  if (!Fits(file, offset, 8)) return std::nullopt;
  return GetDoubleLE(file.data() + offset);
}

std::string ReadBytesAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t length) {
  const std::size_t n = Available(file, offset, length, 1);
  // When n is 0 the offset may lie beyond the buffer, so it is not added to the pointer.
  return std::string(reinterpret_cast<const char*>(file.data()) + (n ? offset : 0), n);
}

std::size_t ReadFloatsAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count, float* out) {
  const std::size_t n = Available(file, offset, count, 4);
  // Entries of out from n on keep their old contents, so callers must go by the returned count.
  for (std::size_t i = 0; i < n; ++i) out[i] = GetFloatLE(file.data() + offset + 4 * i);
  return n;
}

std::size_t ReadInt16sAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count, int16_t* out) {
  const std::size_t n = Available(file, offset, count, 2);
  for (std::size_t i = 0; i < n; ++i) out[i] = GetInt16LE(file.data() + offset + 2 * i);
  return n;
}

std::size_t ReadUInt16sAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count, uint16_t* out) {
  const std::size_t n = Available(file, offset, count, 2);
  for (std::size_t i = 0; i < n; ++i) out[i] = GetUInt16LE(file.data() + offset + 2 * i);
  return n;
}

std::size_t ReadInt32sAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count, int32_t* out) {
  const std::size_t n = Available(file, offset, count, 4);
  for (std::size_t i = 0; i < n; ++i) out[i] = GetInt32LE(file.data() + offset + 4 * i);
  return n;
}

bool IsUsableGrid(double first, double step, double count) {
  if (!std::isfinite(first) || !std::isfinite(step) || !(step > 0)) return false;
  // This lies one step past the final point: first 10, step 0.5 and count 3 give angles 10, 10.5
  // and 11, but 11.5 is tested. As step is positive, checking both ends covers every angle between
  // them.
  const double last = first + count * step;
  return std::fabs(first) <= FLT_MAX && std::isfinite(last) && std::fabs(last) <= FLT_MAX;
}

std::string DamagedScanText(const std::string& what, const std::string& reason) {
  return what + " is damaged:\n" + reason + "\nTry another, please!";
}

}  // namespace oreval
