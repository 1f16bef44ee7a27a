/*
 * Turns a parsed JSON value into display text by recursion: value_display_text picks the form from
 * the value's kind, and the elements of arrays, objects and constructors come back to it one by
 * one. Floats go through display_double_text, which lays out their shortest digits in plain or
 * exponent form.
 */
#include "multiboard/mbsdoc/json/display_text.hpp"

#include <fmt/format.h>

#include <cmath>

#include "core/json_number.hpp"
#include "core/unicode_text.hpp"

namespace norvex::multiboard::mbsdoc {

// The exponent e belongs to the first digit: 12.5 has the digits 125 and e 1. Values with e from
// -4 to 15 are written plainly, the others with an exponent of at least two digits.
std::string display_double_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const core::ShortestDigits shortest = core::shortest_double_digits(value);
  const std::string_view sign = std::signbit(value) ? "-" : "";
  std::string_view digits = shortest.view();
  if (digits.empty()) digits = "0";
  // Zero has no significant digit to take an exponent from, so 0 is used; it comes out as 0.0, or
  // -0.0 when the sign bit is set.
  const int e = value == 0 ? 0 : shortest.exponent;
  if (e < -4 || e >= 16) {
    const std::string rest = digits.size() > 1 ? fmt::format(".{}", digits.substr(1)) : std::string();
    return fmt::format("{}{}{}e{}{:02}", sign, digits.front(), rest, e < 0 ? '-' : '+', e < 0 ? -e : e);
  }
  // For 0.0025, e is -3, so two zeros stand between the point and the digits 25.
  if (e < 0) return fmt::format("{}0.{}{}", sign, std::string(static_cast<std::size_t>(-e - 1), '0'), digits);
  const auto whole = static_cast<std::size_t>(e) + 1;
  if (digits.size() > whole) return fmt::format("{}{}.{}", sign, digits.substr(0, whole), digits.substr(whole));
  // Pads up to the units place: 1500 with the digits 15 and e 3 has whole 4, which gives two zeros
  // before the closing .0.
  return fmt::format("{}{}{}.0", sign, digits, std::string(whole - digits.size(), '0'));
}

std::string quoted_display_text(std::string_view text) { return core::quote_display_text(text, core::ControlEscape::hex_byte); }

std::string join_display_texts(std::span<const LenientJsonValue> values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += value_display_text(values[i]);
  }
  return out;
}

std::string value_display_text(const LenientJsonValue& value) {
  switch (value.kind()) {
    case LenientJsonValue::Kind::Null:
      return "None";
    case LenientJsonValue::Kind::Undefined:
      return "undefined";
    case LenientJsonValue::Kind::Boolean:
      return value.as_bool() ? "True" : "False";
    case LenientJsonValue::Kind::Integer: {
      const LenientInteger& integer = value.as_integer();
      // A big integer is held as text, so it is shown without rounding.
      return integer.is_big() ? integer.big() : core::json_integer_text(integer.int64()).str();
    }
    case LenientJsonValue::Kind::Float:
      return display_double_text(value.as_float());
    case LenientJsonValue::Kind::String:
      return quoted_display_text(value.as_string());
    case LenientJsonValue::Kind::Array:
      return fmt::format("[{}]", join_display_texts(value.as_array()));
    case LenientJsonValue::Kind::Object: {
      std::string out = "{";
      bool first = true;
      // Walks the members as stored, so a repeated key is shown each time.
      for (const auto& [key, member] : value.as_object().members) {
        if (!first) out += ", ";
        first = false;
        out += quoted_display_text(key);
        out += ": ";
        out += value_display_text(member);
      }
      out += "}";
      return out;
    }
    case LenientJsonValue::Kind::Constructor: {
      const LenientJsonConstructor& constructor = value.as_constructor();
      return fmt::format("JsonConstructor(name={}, arguments=({}))", quoted_display_text(constructor.name),
                         join_display_texts(constructor.arguments));
    }
  }
  return {};
}

}  // namespace norvex::multiboard::mbsdoc
