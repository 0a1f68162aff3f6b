// One-based arrays for the numerical code, their allocation helpers and the numerical error reporter.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace oreval::nr {

// Receives the texts of numerical failures; shows nothing and lets the computation continue.
// The last text is kept per thread so that a caller abandoning its computation can name the cause.
void NumericalError(const std::string& text);
const std::string& LastNumericalError();

// Thrown by callers that must abandon a computation because a helper returned an empty array.
class AllocationFailure : public std::runtime_error {
 public:
  explicit AllocationFailure(const std::string& text) : std::runtime_error(text) {}
};

// An owning array indexed nl..nh; an empty one (failed allocation) must not be indexed.
template <typename T>
class TNrVector {
 public:
  TNrVector() = default;
  TNrVector(long nl, long nh, std::unique_ptr<T[]> store) : Store_(std::move(store)), Nl_(nl), Nh_(nh) {}
  bool Empty() const { return !Store_; }
  long Low() const { return Nl_; }
  long High() const { return Nh_; }
  T& operator[](long i) { return Store_[static_cast<std::size_t>(i - Nl_)]; }
  const T& operator[](long i) const { return Store_[static_cast<std::size_t>(i - Nl_)]; }
  // Pointer p with p[Low()] the first entry, for loops over the 1-based range.
  T* Base() { return Store_.get() - Nl_; }
  const T* Base() const { return Store_.get() - Nl_; }
  void Release() { Store_.reset(); }

 private:
  std::unique_ptr<T[]> Store_;
  long Nl_ = 1, Nh_ = 0;
};

// Rows nrl..nrh by columns ncl..nch in one block, reached through a row table.
template <typename T>
class TNrMatrix {
 public:
  TNrMatrix() = default;
  TNrMatrix(long nrl, long nrh, long ncl, long nch, std::unique_ptr<T*[]> rows, std::unique_ptr<T[]> block)
      : Rows_(std::move(rows)), Block_(std::move(block)), Nrl_(nrl), Nrh_(nrh), Ncl_(ncl), Nch_(nch) {}
  bool Empty() const { return !Block_; }
  long RowLow() const { return Nrl_; }
  long RowHigh() const { return Nrh_; }
  long ColLow() const { return Ncl_; }
  long ColHigh() const { return Nch_; }
  // Row r as a pointer indexed by column.
  T* operator[](long r) { return Rows_[static_cast<std::size_t>(r - Nrl_)] - Ncl_; }
  const T* operator[](long r) const { return Rows_[static_cast<std::size_t>(r - Nrl_)] - Ncl_; }
  void Release() {
    Rows_.reset();
    Block_.reset();
  }

 private:
  std::unique_ptr<T*[]> Rows_;
  std::unique_ptr<T[]> Block_;
  long Nrl_ = 1, Nrh_ = 0, Ncl_ = 1, Nch_ = 0;
};

namespace detail {
// Storage for count elements, or nullptr when the count is impossible or memory is short.
template <typename T>
std::unique_ptr<T[]> Allocate(long count) {
  if (count <= 0 || static_cast<unsigned long>(count) > (static_cast<std::size_t>(-1) / 2) / sizeof(T)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<std::size_t>(count)]());
}

template <typename T>
TNrVector<T> MakeVector(long nl, long nh, const char* failure) {
  auto store = Allocate<T>(nh - nl + 1);
  if (!store) {
    NumericalError(failure);
    return {};
  }
  return TNrVector<T>(nl, nh, std::move(store));
}

template <typename T>
TNrMatrix<T> MakeMatrix(long nrl, long nrh, long ncl, long nch) {
  const long nrow = nrh - nrl + 1, ncol = nch - ncl + 1;
  auto rows = Allocate<T*>(nrow);
  if (!rows) {
    NumericalError("allocation failure 1 in matrix()");
    return {};
  }
  auto block = (ncol > 0 && nrow <= LONG_MAX / ncol) ? Allocate<T>(nrow * ncol) : nullptr;
  if (!block) {
    NumericalError("allocation failure 2 in matrix()");
    return {};
  }
  for (long r = 0; r < nrow; ++r) rows[static_cast<std::size_t>(r)] = block.get() + r * ncol;
  return TNrMatrix<T>(nrl, nrh, ncl, nch, std::move(rows), std::move(block));
}
}  // namespace detail

// Float entries 1..nh; the allocation also holds entries 0 and nh + 1.
inline TNrVector<float> vector(long nh) {
  return detail::MakeVector<float>(0, nh + 1, "allocation failure in vector()");
}
inline TNrVector<int16_t> ivector(long nh) {
  return detail::MakeVector<int16_t>(0, nh + 1, "allocation failure in ivector()");
}
inline TNrVector<double> dvector(long nl, long nh) {
  return detail::MakeVector<double>(nl, nh, "allocation failure in dvector()");
}
inline TNrMatrix<float> matrix(long nrl, long nrh, long ncl, long nch) {
  return detail::MakeMatrix<float>(nrl, nrh, ncl, nch);
}
inline TNrMatrix<double> dmatrix(long nrl, long nrh, long ncl, long nch) {
  return detail::MakeMatrix<double>(nrl, nrh, ncl, nch);
}

// For callers that cannot go on without the array: abandons the computation with the reporter's text.
template <typename Array>
Array& Require(Array& array) {
  if (array.Empty()) throw AllocationFailure(LastNumericalError());
  return array;
}

}  // namespace oreval::nr
