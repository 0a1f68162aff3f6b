// Bounds-checked little-endian reads at named offsets of a scan file held in memory, and the shared
// acceptance rules of the binary readers (damaged headers, the capacity of the scan arrays).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scanio/scan_data.h"

namespace oreval {

// Every read answers "nothing" when any byte of the field lies outside the file.
std::optional<int16_t> ReadInt16At(const std::vector<uint8_t>& file, std::size_t offset);
std::optional<uint16_t> ReadUInt16At(const std::vector<uint8_t>& file, std::size_t offset);
std::optional<int32_t> ReadInt32At(const std::vector<uint8_t>& file, std::size_t offset);
std::optional<float> ReadFloatAt(const std::vector<uint8_t>& file, std::size_t offset);
std::optional<double> ReadDoubleAt(const std::vector<uint8_t>& file, std::size_t offset);
// Up to length bytes from offset: fewer when the file ends first, empty past its end.
std::string ReadBytesAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t length);

// Block reads of consecutive values into out[0..count-1]; they stop at the end of the file and return
// how many whole values were stored.
std::size_t ReadFloatsAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count, float* out);
std::size_t ReadInt16sAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count, int16_t* out);
std::size_t ReadUInt16sAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count, uint16_t* out);
std::size_t ReadInt32sAt(const std::vector<uint8_t>& file, std::size_t offset, std::size_t count, int32_t* out);

// The most points a binary reader keeps.

// True when first, step > 0 and the last angle of the grid are finite numbers a float can hold.
bool IsUsableGrid(double first, double step, double count);

inline constexpr const char* kErrorCaption = "ERROR!";
inline constexpr const char* kDamagedReasonCount = "The number of points is not positive.";
inline constexpr const char* kDamagedReasonStep = "The step width or the angles are not usable.";
inline constexpr const char* kDamagedReasonTruncated = "The file ends inside its header.";
inline constexpr const char* kDamagedReasonDataOffset = "Its data would start outside the file.";
inline constexpr const char* kDamagedReasonNoPoints = "It holds none of the points its header declares.";

// "<what> is damaged:\n<reason>\nTry another, please!", shown with the error caption.
std::string DamagedScanText(const std::string& what, const std::string& reason);

}  // namespace oreval
