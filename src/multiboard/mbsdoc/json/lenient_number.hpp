#pragma once

// Number texts of the tolerant dialect and the text form of scalar values. A number text is
// the run of "+-.0123456789ABCDEFXabcdefx" the reader scans; it is an integer (decimal, or
// hexadecimal after 0x, or octal after a leading zero) or a decimal double.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "multiboard/mbsdoc/json/lenient_value.hpp"

namespace norvex::multiboard::mbsdoc {

// Why a number text is no value, each with the whole text as the reader scanned it. The message
// carries no position: the reader adds the one after the text.
struct LenientNumberError {
  struct NotANumber {
    std::string text;
  };
  // A hexadecimal or octal value above 2^64 - 1.
  struct TooLarge {
    std::string text;
  };
  // A decimal integer of more than 64 bits written with more than 380 characters.
  struct IntegerTooLarge {
    std::string text;
  };
  std::variant<NotANumber, TooLarge, IntegerTooLarge> kind;

  std::string message() const;
  std::string structured() const;
};

// Whether a character belongs to a number text.
bool is_number_text_char(char32_t c);

// At least two characters, '0' first and neither '.', 'e' nor 'E' second.
bool is_non_decimal_number_text(std::string_view text);
// A hexadecimal (0x, 0X) or octal integer up to 2^64 - 1.
std::expected<std::uint64_t, LenientNumberError> parse_radix_integer_text(std::string_view text);
// A decimal number with an optional sign, fraction and exponent, to the nearest double.
std::expected<double, LenientNumberError> parse_decimal_float_text(std::string_view text);
// An `Integer` or `Float` value.
std::expected<LenientJsonValue, LenientNumberError> parse_number_text(std::string_view text);
// The test a number text read as text must pass.
std::expected<void, LenientNumberError> check_number_text_as_text(std::string_view text);

// A scalar as text: the text itself, True or False, the decimal form of a number. Null and
// the containers have none, told apart because some callers report the one and not the other.
struct ScalarNullValue {};
struct ScalarNotScalar {};
using ScalarText = std::variant<std::string, ScalarNullValue, ScalarNotScalar>;
ScalarText scalar_display_text(const LenientJsonValue& value);

// A double's text in the scalar form: positional for exponents from -4 to 16 (0.00012,
// 10000000000000000), otherwise one digit, the further ones after a full stop, "E", the sign
// and at least two exponent digits (1E-05, 1.5E+17).
std::string scalar_double_text(double value);

}  // namespace norvex::multiboard::mbsdoc
