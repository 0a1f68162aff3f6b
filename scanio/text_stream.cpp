// Number extraction over in-memory text.
#include "scanio/text_stream.h"

#include <cctype>

#include "core/numtext.h"

namespace oreval {
namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

bool TTextStream::ExtractDouble(double& value) {
  if (Failed_) return false;
  while (Pos_ < Bytes_.size() && IsSpace(Bytes_[Pos_])) ++Pos_;
  // Sign, digits with one decimal point, then an exponent only when digits follow it.
  std::size_t p = Pos_;
  const std::size_t n = Bytes_.size();
  if (p < n && (Bytes_[p] == '+' || Bytes_[p] == '-')) ++p;
  std::size_t digits = 0;
  while (p < n && IsDigit(Bytes_[p])) ++p, ++digits;
  if (p < n && Bytes_[p] == '.') {
    ++p;
    while (p < n && IsDigit(Bytes_[p])) ++p, ++digits;
  }
  if (digits == 0) {
    Failed_ = true;
    return false;
  }
  if (p < n && (Bytes_[p] == 'e' || Bytes_[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < n && (Bytes_[q] == '+' || Bytes_[q] == '-')) ++q;
    if (q < n && IsDigit(Bytes_[q])) {
      while (q < n && IsDigit(Bytes_[q])) ++q;
      p = q;
    }
  }
  value = AtoF(std::string(Bytes_.begin() + static_cast<std::ptrdiff_t>(Pos_), Bytes_.begin() + static_cast<std::ptrdiff_t>(p)));
  Pos_ = p;
  return true;
}

bool TTextStream::ExtractFloat(float& value) {
  double d = 0;
  if (!ExtractDouble(d)) return false;
  value = static_cast<float>(d);
  return true;
}

}  // namespace oreval
