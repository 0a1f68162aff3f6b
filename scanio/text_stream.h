// A read cursor over a text file's bytes with C stream-extraction semantics for numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace oreval {

class TTextStream {
 public:
  explicit TTextStream(const std::vector<uint8_t>& bytes) : Bytes_(bytes) {}

  // Neither failed nor bad; the end of the data alone does not make it fail.
  bool Good() const { return !Failed_; }
  bool AtEnd() const { return Pos_ >= Bytes_.size(); }
  std::size_t Position() const { return Pos_; }

  // Skips white space and converts the longest number prefix; on failure nothing is stored and the
  // stream fails, as formatted extraction does.
  bool ExtractFloat(float& value);
  bool ExtractDouble(double& value);

 private:
  const std::vector<uint8_t>& Bytes_;
  std::size_t Pos_ = 0;
  bool Failed_ = false;
};

}  // namespace oreval
