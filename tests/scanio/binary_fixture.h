// Small helpers for the binary reader tests: bytes built field by field, and xylib reference readings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/little_endian.h"
#include "core/numtext.h"
#include "core/workspace.h"

namespace oreval::testing {

// A file image that grows to whatever offset a field is put at.
struct TFileImage {
  std::vector<uint8_t> Bytes;

  explicit TFileImage(std::size_t size = 0) : Bytes(size, 0) {}
  uint8_t* At(std::size_t offset, std::size_t size) {
    if (Bytes.size() < offset + size) Bytes.resize(offset + size, 0);
    return Bytes.data() + offset;
  }
  // The image cut or zero-padded to size bytes.
  std::vector<uint8_t> Sized(std::size_t size) const {
    std::vector<uint8_t> bytes = Bytes;
    bytes.resize(size, 0);
    return bytes;
  }
  TFileImage& Text(std::size_t offset, const std::string& text) {
    std::copy(text.begin(), text.end(), At(offset, text.size()));
    return *this;
  }
  TFileImage& I16(std::size_t offset, int16_t v) { return PutInt16LE(At(offset, 2), v), *this; }
  TFileImage& U16(std::size_t offset, uint16_t v) { return PutUInt16LE(At(offset, 2), v), *this; }
  TFileImage& I32(std::size_t offset, int32_t v) { return PutInt32LE(At(offset, 4), v), *this; }
  TFileImage& F32(std::size_t offset, float v) { return PutFloatLE(At(offset, 4), v), *this; }
  TFileImage& F64(std::size_t offset, double v) { return PutDoubleLE(At(offset, 8), v), *this; }
};

// Marks every entry, so a test can see which ones a load wrote.
inline void FillWithSentinel(TScan& scan, float value = 777.0f) {
  std::fill(scan.Angles.begin(), scan.Angles.end(), value);
  std::fill(scan.Intensities.begin(), scan.Intensities.end(), value);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The points of an xylib reading: data lines of its first block.
inline std::vector<std::pair<double, double>> ReferencePoints(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::pair<double, double>> points;
  std::string line;
  int blocks = 0;
  while (std::getline(in, line)) {
    if (line.rfind("### block", 0) == 0 && ++blocks > 1) break;
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    points.emplace_back(AtoF(line.substr(0, tab)), AtoF(line.substr(tab + 1)));
  }
  return points;
}

}  // namespace oreval::testing
