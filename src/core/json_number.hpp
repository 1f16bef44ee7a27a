#pragma once

// JSON numbers as the products hold them, and their text. A number keeps the form it was read
// or made in (a non-negative integer, a negative integer or a finite double), so that integers
// keep every digit and each form is written back the way it came.

#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace norvex::core {

class JsonNumber {
 public:
  enum class Kind : std::uint8_t {
    Unsigned,  // an integer from 0 to 2^64 - 1
    Signed,    // a negative integer down to -2^63
    Float,     // any other number, always finite; -0 is one
  };

  JsonNumber() = default;
  // Non-negative integers are held unsigned whatever type they come in.
  static JsonNumber from_unsigned(std::uint64_t value) { return JsonNumber(Kind::Unsigned, value); }
  static JsonNumber from_signed(std::int64_t value) {
    return value >= 0 ? from_unsigned(static_cast<std::uint64_t>(value))
                      : JsonNumber(Kind::Signed, static_cast<std::uint64_t>(value));
  }
  // The caller makes sure the value is finite.
  static JsonNumber from_float(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return JsonNumber(Kind::Float, bits);
  }

  Kind kind() const { return kind_; }
  std::uint64_t unsigned_value() const { return bits_; }
  std::int64_t signed_value() const { return static_cast<std::int64_t>(bits_); }
  double float_value() const {
    double value = 0;
    std::memcpy(&value, &bits_, sizeof value);
    return value;
  }
  // The value as a double, whatever its form (large integers rounded).
  double to_double() const;

  bool operator==(const JsonNumber& other) const {
    if (kind_ != other.kind_) return false;
    return kind_ == Kind::Float ? float_value() == other.float_value() : bits_ == other.bits_;
  }

 private:
  JsonNumber(Kind kind, std::uint64_t bits) : kind_(kind), bits_(bits) {}
  Kind kind_ = Kind::Unsigned;
  std::uint64_t bits_ = 0;
};

// The text of one number in a buffer of its own, so that a writer hands it to its sink as one
// piece without allocating.
class JsonNumberText {
 public:
  static constexpr std::size_t kCapacity = 32;
  std::string_view view() const { return std::string_view(buffer_, size_); }
  std::string str() const { return std::string(view()); }

 private:
  friend JsonNumberText json_integer_text(std::int64_t value);
  friend JsonNumberText json_integer_text(std::uint64_t value);
  friend JsonNumberText json_double_text(double value);
  friend JsonNumberText ecmascript_double_text(double value);
  char buffer_[kCapacity];
  std::uint8_t size_ = 0;
};

// Decimal digits, a leading "-" for a negative value, never a "+".
JsonNumberText json_integer_text(std::int64_t value);
JsonNumberText json_integer_text(std::uint64_t value);
template <std::integral Integer>
  requires(!std::same_as<Integer, bool> && !std::same_as<Integer, std::int64_t> &&
           !std::same_as<Integer, std::uint64_t>)
JsonNumberText json_integer_text(Integer value) {
  if constexpr (std::is_signed_v<Integer>) {
    return json_integer_text(static_cast<std::int64_t>(value));
  } else {
    return json_integer_text(static_cast<std::uint64_t>(value));
  }
}

// The shortest decimal digits d1 d2 ... dk (dk non-zero unless the value is zero) that read back
// to a finite double, and the decimal exponent E of d1: |value| = d1.d2...dk x 10^E.
struct ShortestDigits {
  char digits[17];
  std::uint8_t count = 0;
  int exponent = 0;
  bool negative = false;
  std::string_view view() const { return std::string_view(digits, count); }
};
ShortestDigits shortest_double_digits(double value);

// A double as every design product writes it: null when not finite; 0.0 and -0.0; positional
// when -5 <= E <= 15 (a whole value keeps ".0": 1.0, 1000000000000000.0, 0.00001); otherwise
// d1, "." and the further digits when there are any, "e", the exponent's sign and the exponent
// (1e+16, 1.5e-7).
JsonNumberText json_double_text(double value);

// A finite double as ECMAScript's Number::toString writes it, the form canonical JSON texts use:
// 0 for both zeros; positional when -7 <= E <= 20 with no fraction on a whole value (1, 0.1,
// 0.000001, 100000000000000000000); otherwise d1, "." and the further digits when there are
// any, "e", the exponent's sign and the exponent (1e+21, 1.5e-7). Not finite gives "null".
JsonNumberText ecmascript_double_text(double value);

// The length of ecmascript_double_text(value), for a count that needs no more of the text.
std::size_t ecmascript_double_text_size(double value);

// A number in the form it holds.
JsonNumberText json_number_text(const JsonNumber& number);

}  // namespace norvex::core
