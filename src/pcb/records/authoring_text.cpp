/*
 * Formats numbers and property lines as text and looks up named properties. The number formatters
 * share two helpers, one giving the shortest digits that read back as the same double and one
 * fixing the exponent's width. They differ in when they use an exponent and in how they write
 * whole numbers and zero.
 */
#include "pcb/records/authoring_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "core/unicode_text.hpp"

namespace norvex::pcb {
namespace {

std::string shortest(double x, std::chars_format format) {
  // Fixed notation can be long: 309 digits for the largest doubles and more than 320 characters
  // for the smallest.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, format);
  return std::string(buffer, result.ptr);
}

// The text up to "e"/"E", then the exponent with its sign, zero-padded to `digits` digits.
std::string with_exponent_width(std::string_view text, std::size_t digits) {
  const std::size_t e = text.find_first_of("eE");
  // Text without an exponent is returned unchanged.
  if (e == std::string_view::npos) return std::string(text);
  std::string_view exponent = text.substr(e + 1);
  char sign = '+';
  if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
    sign = exponent.front();
    exponent.remove_prefix(1);
  }
  while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
  std::string out(text.substr(0, e + 1));
  out += sign;
  // The width is a minimum: with 2 digits, 5 becomes 05 while 100 keeps all three.
  if (exponent.size() < digits) out.append(digits - exponent.size(), '0');
  out += exponent;
  return out;
}

// Keys match regardless of ASCII case, and the first of several duplicates wins. The result points
// into the caller's pairs and is null when no key matches.
const std::pair<std::string, std::string>* first_with_key(const PropertyPairs& pairs, std::string_view key) {
  for (const auto& pair : pairs) {
    if (core::ascii_equal_ignore_case(pair.first, key)) return &pair;
  }
  return nullptr;
}

}  // namespace

std::string format_authoring_float(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  const double magnitude = std::fabs(x);
  // 5 gives "5.0" and 0.0001 stays fixed, while 0.00001 gives "1e-05" and 1e16 gives "1e+16".
  if (x == 0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
    std::string text = shortest(x, std::chars_format::fixed);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  return with_exponent_width(shortest(x, std::chars_format::scientific), 2);
}

std::string format_coord_mil(std::int32_t units) {
  const bool negative = units < 0;
  // Widening before the negation matters for the lowest int32, whose magnitude does not fit in 32
  // bits.
  const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(units))
                                           : static_cast<std::uint64_t>(units);
  const std::uint64_t whole = magnitude / 10000;
  const std::uint64_t fraction = magnitude % 10000;
  // The sign is kept apart because the whole part may be 0: -5000 gives "-0.5mil".
  const char* sign = negative ? "-" : "";
  if (fraction == 0) return fmt::format("{}{}mil", sign, whole);
  // Padding keeps the leading zeros: 10050 leaves 50, which becomes "0050", then "005", so the
  // result is "1.005mil".
  std::string digits = fmt::format("{:04}", fraction);
  while (digits.back() == '0') digits.pop_back();
  return fmt::format("{}{}.{}mil", sign, whole, digits);
}

std::string format_exponent_float(double x) {
  // The space takes the place of a minus sign, so 1500 gives " 1.50000000000000E+0003". Testing
  // the sign bit also covers negative zero, which prints its own minus.
  std::string out = std::signbit(x) ? "" : " ";
  out += with_exponent_width(fmt::format("{:.14E}", x), 4);
  return out;
}

std::string format_plain_decimal(double x) {
  // Catches negative zero too, which would otherwise come out as "-0".
  if (x == 0) return "0";
  return shortest(x, std::chars_format::fixed);
}

const std::pair<std::string, std::string>* footprint_description_property(const PropertyPairs& pairs) {
  return first_with_key(pairs, "FOOTPRINTDESCRIPTION");
}

const std::pair<std::string, std::string>* height_property(const PropertyPairs& pairs) {
  return first_with_key(pairs, "HEIGHT");
}

void append_prefixed_fields(std::vector<std::string>& lines, std::string_view prefix,
                            std::span<const std::pair<std::string_view, std::string_view>> entries) {
  // Lines are added after those already present, in the order of the entries.
  for (const auto& [name, value] : entries) lines.push_back(fmt::format("{}{}={}", prefix, name, value));
}

}  // namespace norvex::pcb
