/*
 * Turns number texts into values and values back into text. parse_number_text first separates
 * hexadecimal and octal texts, then plain integers, and leaves the rest to the decimal float
 * parser; check_number_text_as_text runs the same grammars but drops the value. Integers that do
 * not fit 64 bits are carried as their digits, and errors carry the whole text they were given.
 * The last two functions write parsed scalars as plain text.
 */
#include "multiboard/mbsdoc/json/lenient_number.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "core/error_text.hpp"
#include "core/json_number.hpp"
#include "core/overloaded.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

std::unexpected<LenientNumberError> not_a_valid_number(std::string_view text) {
  return std::unexpected(LenientNumberError{LenientNumberError::NotANumber{std::string(text)}});
}

// True for an empty text as well, so callers that need a digit test for emptiness themselves.
bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The exponent of an out-of-range decimal text, enough to tell overflow from underflow: the
// decimal magnitude of its first significant digit.
bool overflows(std::string_view integer, std::string_view fraction, std::string_view exponent) {
  // Counts the places before the point, or minus the zeros right after it. For 1e400 this is 1,
  // and 1 + 400 is above 0, so it overflows; for 0.001e-400 it is -2, and -2 - 400 means
  // underflow.
  long long magnitude = 0;
  const std::size_t first = integer.find_first_not_of('0');
  if (first != std::string_view::npos) {
    magnitude = static_cast<long long>(integer.size() - first);
  } else {
    const std::size_t nonzero = fraction.find_first_not_of('0');
    if (nonzero == std::string_view::npos) return false;  // zero
    magnitude = -static_cast<long long>(nonzero);
  }
  long long exp = 0;
  bool negative = false;
  if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
    negative = exponent.front() == '-';
    exponent.remove_prefix(1);
  }
  for (char c : exponent) {
    // The cap keeps a very long exponent from overflowing exp.
    exp = std::min<long long>(exp * 10 + (c - '0'), 1'000'000'000);
  }
  return magnitude + (negative ? -exp : exp) > 0;
}

}  // namespace

// Both this visit and the one in structured() must handle every alternative, so a new kind of
// error does not compile until it has a text in each.
std::string LenientNumberError::message() const {
  return std::visit(core::Overloaded{
                        [](const NotANumber& v) { return fmt::format("Input string '{}' is not a valid number.", v.text); },
                        [](const TooLarge& v) { return fmt::format("Input string '{}' is too large.", v.text); },
                        [](const IntegerTooLarge& v) { return fmt::format("JSON integer {} is too large to parse.", v.text); },
                    },
                    kind);
}

std::string LenientNumberError::structured() const {
  return std::visit(core::Overloaded{
                        [](const NotANumber& v) { return core::tuple_form("NotANumber", core::quote_text(v.text)); },
                        [](const TooLarge& v) { return core::tuple_form("TooLarge", core::quote_text(v.text)); },
                        [](const IntegerTooLarge& v) { return core::tuple_form("IntegerTooLarge", core::quote_text(v.text)); },
                    },
                    kind);
}

// The hexadecimal ranges also let the exponent letters e and E through. This judges single
// characters only; whether the whole text is a number is left to the parsers.
bool is_number_text_char(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '+' || c == '-' ||
         c == '.' || c == 'X' || c == 'x';
}

// A single 0 is decimal, and so are 0.5 and 0e3, while 0x1F, 017 and 09 are not. A sign in front
// makes the text decimal too: -017 is read as -17 and -0x10 is refused.
bool is_non_decimal_number_text(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && text[1] != '.' && text[1] != 'e' && text[1] != 'E';
}

// Without an 0x prefix the text is taken as octal, whether or not it starts with 0, so callers
// test is_non_decimal_number_text first. 017 gives 15, and 09 is refused because 9 is no octal
// digit.
std::expected<std::uint64_t, LenientNumberError> parse_radix_integer_text(std::string_view text) {
  unsigned radix = 8;
  std::string_view digits = text;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    digits = text.substr(2);
    if (digits.empty()) return not_a_valid_number(text);
    for (char c : digits) {
      if (hex_value(c) < 0) return not_a_valid_number(text);
    }
  } else {
    for (char c : digits) {
      if (c < '0' || c > '7') return not_a_valid_number(text);
    }
  }
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  // The 128-bit accumulator separates two failures: a value above 64 bits is TooLarge, while one
  // that would not even fit 128 bits is reported as NotANumber. 0x1 followed by sixteen zeros is
  // the first case, 0x1 followed by 32 zeros the second.
  unsigned __int128 value = 0;
  constexpr unsigned __int128 kMax = ~static_cast<unsigned __int128>(0);
  for (char c : digits) {
    const auto digit = static_cast<unsigned>(hex_value(c));
    // Tested before multiplying, since unsigned arithmetic would wrap silently.
    if (value > (kMax - digit) / radix) return not_a_valid_number(text);
    value = value * radix + digit;
  }
  if (value > std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(LenientNumberError{LenientNumberError::TooLarge{std::string(text)}});
  }
  return static_cast<std::uint64_t>(value);
}

// The grammar is checked by hand before from_chars sees the text, because from_chars alone would
// also take inf and nan, and would read the minus left over from +-5.
std::expected<double, LenientNumberError> parse_decimal_float_text(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  std::string_view mantissa = body;
  std::string_view exponent;
  bool has_exponent = false;
  if (const std::size_t e = body.find_first_of("eE"); e != std::string_view::npos) {
    mantissa = body.substr(0, e);
    exponent = body.substr(e + 1);
    has_exponent = true;
  }
  std::string_view integer = mantissa;
  std::string_view fraction;
  if (const std::size_t dot = mantissa.find('.'); dot != std::string_view::npos) {
    integer = mantissa.substr(0, dot);
    fraction = mantissa.substr(dot + 1);
  }
  // Digits may be missing on one side of the point but not on both: 5. and .5 pass, a lone point
  // does not.
  if (!all_digits(integer) || !all_digits(fraction) || (integer.empty() && fraction.empty())) {
    return not_a_valid_number(text);
  }
  if (has_exponent) {
    std::string_view exp_digits = exponent;
    if (!exp_digits.empty() && (exp_digits.front() == '+' || exp_digits.front() == '-')) exp_digits.remove_prefix(1);
    if (exp_digits.empty() || !all_digits(exp_digits)) return not_a_valid_number(text);
  }
  // from_chars takes no plus sign; the sign is put back on the result.
  double value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Out of range is not an error here: 1e400 becomes infinity, and -1e-400 becomes zero with its
    // sign put back below.
    value = overflows(integer, fraction, exponent) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc() || end != body.data() + body.size()) {
    return not_a_valid_number(text);
  }
  return negative ? -value : value;
}

// Only an optional minus followed by digits makes an integer; +5 goes to the float parser and
// becomes the float 5.0.
std::expected<LenientJsonValue, LenientNumberError> parse_number_text(std::string_view text) {
  if (is_non_decimal_number_text(text)) {
    auto radix = parse_radix_integer_text(text);
    if (!radix) return platform::forward_error(radix);
    // Values above the signed range wrap: 0xFFFFFFFFFFFFFFFF gives -1.
    return LenientJsonValue{LenientInteger{static_cast<std::int64_t>(*radix)}};
  }
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (!digits.empty() && all_digits(digits)) {
    // Nineteen digits may or may not fit: 9223372036854775807 does, while 9223372036854775808
    // fails here and goes on to be kept as text. Parsing text with its minus lets the lowest int64
    // through.
    if (digits.size() <= 19) {
      std::int64_t value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error == std::errc() && end == text.data() + text.size()) return LenientJsonValue{LenientInteger{value}};
    }
    // The limit counts all characters, including the sign and leading zeros.
    if (text.size() > 380) {
      return std::unexpected(LenientNumberError{LenientNumberError::IntegerTooLarge{std::string(text)}});
    }
    std::string_view significant = digits;
    while (!significant.empty() && significant.front() == '0') significant.remove_prefix(1);
    if (significant.size() > 18) {
      std::string big = negative ? "-" : "";
      big.append(significant);
      return LenientJsonValue{LenientInteger{std::move(big)}};
    }
    // Reached only by a negative text of more than 19 digits with leading zeros. Eighteen digits
    // always fit, so no error check is needed; when all digits are zeros, significant is empty and
    // value stays 0.
    std::int64_t value = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), value);
    return LenientJsonValue{LenientInteger{negative ? -value : value}};
  }
  auto number = parse_decimal_float_text(text);
  if (!number) return platform::forward_error(number);
  return LenientJsonValue{*number};
}

// Plain integers take the float path here, so a run of more than 380 digits passes, although
// parse_number_text refuses it with IntegerTooLarge.
std::expected<void, LenientNumberError> check_number_text_as_text(std::string_view text) {
  if (is_non_decimal_number_text(text)) {
    auto radix = parse_radix_integer_text(text);
    if (!radix) return platform::forward_error(radix);
    return {};
  }
  auto number = parse_decimal_float_text(text);
  if (!number) return platform::forward_error(number);
  return {};
}

// Differs from display_double_text in its limits and ending: 2.0 gives 2 without a fraction, 1e16
// is still written out in full, and 1e17 gives 1E+17.
std::string scalar_double_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  const core::ShortestDigits shortest = core::shortest_double_digits(value);
  // Trailing zeros would otherwise show in the fraction of the exponent form. In the plain form
  // the padding at the end restores those before the point.
  std::string_view digits = shortest.view();
  while (digits.size() > 1 && digits.back() == '0') digits.remove_suffix(1);
  const int e = shortest.exponent;
  const std::string_view sign = shortest.negative ? "-" : "";
  if (e < -4 || e > 16) {
    const std::string rest = digits.size() > 1 ? fmt::format(".{}", digits.substr(1)) : std::string();
    return fmt::format("{}{}{}E{}{:02}", sign, digits.front(), rest, e < 0 ? '-' : '+', e < 0 ? -e : e);
  }
  if (e < 0) return fmt::format("{}0.{}{}", sign, std::string(static_cast<std::size_t>(-e - 1), '0'), digits);
  const auto whole = static_cast<std::size_t>(e) + 1;
  if (digits.size() > whole) return fmt::format("{}{}.{}", sign, digits.substr(0, whole), digits.substr(whole));
  return fmt::format("{}{}{}", sign, digits, std::string(whole - digits.size(), '0'));
}

// Strings come back without quotes or escapes. Null has its own alternative, so it cannot be
// confused with a string, and undefined, arrays, objects and constructors all end as
// ScalarNotScalar.
ScalarText scalar_display_text(const LenientJsonValue& value) {
  switch (value.kind()) {
    case LenientJsonValue::Kind::Null:
      return ScalarNullValue{};
    case LenientJsonValue::Kind::Boolean:
      return std::string(value.as_bool() ? "True" : "False");
    case LenientJsonValue::Kind::Integer: {
      const LenientInteger& integer = value.as_integer();
      if (integer.is_big()) return integer.big();
      return std::string(core::json_integer_text(integer.int64()).view());
    }
    case LenientJsonValue::Kind::Float:
      return scalar_double_text(value.as_float());
    case LenientJsonValue::Kind::String:
      return value.as_string();
    default:
      return ScalarNotScalar{};
  }
}

}  // namespace norvex::multiboard::mbsdoc
