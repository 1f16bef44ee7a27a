#pragma once

// Integer arithmetic that says when its result does not fit. Every count, length and number
// parsed from a file is added and multiplied through these, so that a value that would wrap is
// an ordinary refusal of its caller rather than a wrong size. Each caller builds its own error
// from the answer; nothing here knows an error type.

#include <concepts>
#include <cstdint>
#include <limits>

namespace norvex::core {

template <class T>
concept CheckedInteger = std::integral<T> && !std::same_as<T, bool>;

// a + b, a - b and a * b computed exactly and written to `*out`; true when the exact result does
// not fit in `*out`'s type, which then holds it wrapped (the operands may be of other types).
template <CheckedInteger A, CheckedInteger B, CheckedInteger R>
[[nodiscard]] constexpr bool add_wraps(A a, B b, R* out) {
  return __builtin_add_overflow(a, b, out);
}
template <CheckedInteger A, CheckedInteger B, CheckedInteger R>
[[nodiscard]] constexpr bool sub_wraps(A a, B b, R* out) {
  return __builtin_sub_overflow(a, b, out);
}
template <CheckedInteger A, CheckedInteger B, CheckedInteger R>
[[nodiscard]] constexpr bool mul_wraps(A a, B b, R* out) {
  return __builtin_mul_overflow(a, b, out);
}

// For counts that only grow and are compared after the raise: the sum, or the largest count
// when it would wrap.
constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return add_wraps(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}
// The same, raising a running total in place.
constexpr void add_saturating(std::uint64_t& total, std::uint64_t n) { total = saturating_add(total, n); }

// Signed coordinates and values held at the end of the range they run past.
constexpr std::int64_t clamped_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!add_wraps(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
constexpr std::int64_t clamped_sub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!sub_wraps(a, b, &difference)) return difference;
  return b > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}
constexpr std::int64_t clamped_mul(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (!mul_wraps(a, b, &product)) return product;
  return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

// A sum built from many additions and products whose first wrap is kept: after it the sum is
// neither added to nor read, and its owner reports the wrap once, under its own error.
class CheckedSum {
 public:
  constexpr explicit CheckedSum(std::uint64_t start = 0) : value_(start) {}

  constexpr CheckedSum& add(std::uint64_t n) {
    wrapped_ = wrapped_ || add_wraps(value_, n, &value_);
    return *this;
  }
  constexpr CheckedSum& add_product(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    wrapped_ = wrapped_ || mul_wraps(a, b, &product);
    return add(product);
  }

  constexpr bool wrapped() const { return wrapped_; }
  // The sum; meaningful only while it has not wrapped.
  constexpr std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0;
  bool wrapped_ = false;
};

}  // namespace norvex::core
