// Explicit little-endian field access for binary file layouts; no struct copies, no host byte order.
#pragma once

#include <cstdint>
#include <cstring>

namespace oreval {

// Builds numbers from single bytes, lowest first, and takes them apart again, so the result does
// not depend on the host's byte order or on the alignment of p. Signed and floating-point forms
// reuse the unsigned ones and only reinterpret the bits. The caller must provide 2, 4 or 8 bytes
// at p, as nothing here checks a length.
inline uint16_t GetUInt16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t GetInt16LE(const uint8_t* p) { return static_cast<int16_t>(GetUInt16LE(p)); }
inline uint32_t GetUInt32LE(const uint8_t* p) {
  // Each byte is widened before its shift; a plain int could not hold a byte of 0x80 or more
  // shifted by 24.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetInt32LE(const uint8_t* p) { return static_cast<int32_t>(GetUInt32LE(p)); }
inline float GetFloatLE(const uint8_t* p) {
  const uint32_t bits = GetUInt32LE(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
inline double GetDoubleLE(const uint8_t* p) {
  // The low half comes first, at p, and the high half at p + 4, as PutDoubleLE stores them.
  const uint64_t bits = static_cast<uint64_t>(GetUInt32LE(p)) | (static_cast<uint64_t>(GetUInt32LE(p + 4)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void PutUInt16LE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutInt16LE(uint8_t* p, int16_t v) { PutUInt16LE(p, static_cast<uint16_t>(v)); }
inline void PutUInt32LE(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutInt32LE(uint8_t* p, int32_t v) { PutUInt32LE(p, static_cast<uint32_t>(v)); }
inline void PutFloatLE(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutUInt32LE(p, bits);
}
inline void PutDoubleLE(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutUInt32LE(p, static_cast<uint32_t>(bits));
  PutUInt32LE(p + 4, static_cast<uint32_t>(bits >> 32));
}

}  // namespace oreval
