/*
 * Turns property text into booleans, integers, floats and lengths, giving no value when the text
 * does not fit the grammar. Most float readers first clean the text in their own way, by trimming,
 * removing a unit or dropping underscores, and then meet in parse_decimal_float, which checks the
 * form before converting. They differ in whether infinities and NaN pass and in what a number
 * without a unit means, so one cannot simply replace another.
 */
#include "pcb/records/property_values.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/checked_reserve.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "pcb/records/property_text.hpp"

namespace norvex::pcb {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the first text is lowered, so the second must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_word[i]) return false;
  }
  return true;
}

bool ends_with_mil(std::string_view text) {
  return text.size() >= 3 && equals_ignoring_case(text.substr(text.size() - 3), "mil");
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the text, sign removed, is a decimal number of the grammar.
bool is_decimal_number(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && core::is_ascii_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && core::is_ascii_digit(text[i])) ++i, ++digits;
  }
  // Digits on either side of the point count together, so "5." and ".5" pass while "." does not.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && core::is_ascii_digit(text[i])) ++i;
    // An exponent mark needs at least one digit after it: "1e" and "1e+" fail.
    if (i == exponent_start) return false;
  }
  // Anything left over, as in "12mm", makes the text no number.
  return i == text.size();
}

}  // namespace

std::optional<bool> parse_property_bool(std::string_view bytes) {
  const std::string_view text = trim_property_value(bytes);
  if (equals_ignoring_case(text, "true")) return true;
  if (equals_ignoring_case(text, "false")) return false;
  return std::nullopt;
}

std::optional<std::int64_t> parse_property_integer(std::string_view bytes) {
  // Nothing is trimmed here, so a leading or trailing blank makes the parse fail.
  if (bytes.empty()) return std::nullopt;
  bool negative = false;
  if (bytes.front() == '+' || bytes.front() == '-') {
    negative = bytes.front() == '-';
    bytes.remove_prefix(1);
  }
  unsigned base = 10;
  // The base prefix follows the sign, so "-$1F" is -31. A prefix with no digits after it fails
  // below.
  if (bytes.starts_with('$')) {
    base = 16;
    bytes.remove_prefix(1);
  } else if (bytes.size() >= 2 && bytes[0] == '0' && (bytes[1] == 'x' || bytes[1] == 'X')) {
    base = 16;
    bytes.remove_prefix(2);
  }
  if (bytes.empty()) return std::nullopt;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t value = 0;
  for (char c : bytes) {
    const int digit = base == 16 ? hex_value(c) : (core::is_ascii_digit(c) ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    // Tested before multiplying, so the product cannot overflow. With 922337203685477580 read so
    // far, a 7 is accepted and gives the largest 64-bit value, while an 8 is refused.
    if (value > (kMax - static_cast<std::uint64_t>(digit)) / base) return std::nullopt;
    value = value * base + static_cast<std::uint64_t>(digit);
  }
  const auto magnitude = static_cast<std::int64_t>(value);
  // The magnitude never exceeds the positive maximum, so negating it cannot overflow. The lowest
  // 64-bit value is therefore refused.
  return negative ? -magnitude : magnitude;
}

std::optional<std::uint32_t> parse_canonical_u32(std::string_view bytes) {
  // Only one spelling of each number is accepted: "0" passes, but "007" does not, and neither does
  // "+7", whose sign is no digit.
  if (bytes.empty() || (bytes.size() >= 2 && bytes.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : bytes) {
    if (!core::is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after every digit keeps the 64-bit value from ever overflowing.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<double> parse_decimal_float(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // The words come before the grammar check, which knows only digits and would refuse them.
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(body, "nan")) {
    return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
  }
  if (!is_decimal_number(body)) return std::nullopt;
  // The form is checked, so strtod reads all of it, rounding to nearest; overflow gives an
  // infinity and underflow a zero of the sign.
  const std::string copy(text);
  // strtod needs a terminated string, which a view does not promise, hence the copy. It takes the
  // original text, sign included.
  return std::strtod(copy.c_str(), nullptr);
}

std::optional<double> parse_property_float(std::string_view bytes) {
  return parse_decimal_float(trim_property_value(bytes));
}

std::optional<double> parse_property_coord(std::string_view bytes) {
  std::string_view text = trim_property_value(bytes);
  double scale = 1.0;
  if (ends_with_mil(text)) {
    text.remove_suffix(3);
    scale = 10000.0;
  }
  // The second trim allows a blank before the unit, as in "12.5 mil".
  const auto value = parse_property_float(trim_ascii_space(text));
  if (!value) return std::nullopt;
  const double scaled = *value * scale;
  // Refuses infinities and NaN, and also a finite number that overflows when scaled, such as
  // "1e305mil".
  if (!std::isfinite(scaled)) return std::nullopt;
  // Without a unit the number is already in internal units: "12.5mil" gives 125000 but "12.5"
  // gives 12 under the default rounding to even. The result is finite but not limited to 32 bits.
  return std::nearbyint(scaled);
}

PcbResult<std::uint32_t> pcb_length_from_mils(double mils) {
  // NaN compares false with 0, so the finite test is what refuses it. A negative zero passes and
  // is stored as 0.
  if (!std::isfinite(mils) || mils < 0) {
    return std::unexpected(
        make_pcb_error(PcbErrorKind::InvalidValue, {}, "PCB length in mils must be finite and non-negative"));
  }
  // The default rounding mode rounds halves to the even neighbour.
  const double units = std::nearbyint(mils * 10000.0);
  // The range is checked before the cast because converting a double outside the target range is
  // undefined. The largest length is 429496.7295 mils.
  if (!std::isfinite(units) || units > 4294967295.0) {
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, {},
                                          "PCB length in mils exceeds the unsigned 32-bit storage range"));
  }
  return static_cast<std::uint32_t>(units);
}

std::optional<std::uint32_t> parse_mil_length(std::string_view bytes) {
  std::string_view text = trim_property_value(bytes);
  // The unit is optional and changes nothing: "12.5" and "12.5mil" both give 125000, unlike in
  // parse_property_coord.
  if (ends_with_mil(text)) text.remove_suffix(3);
  const auto mils = parse_property_float(text);
  if (!mils || !std::isfinite(*mils)) return std::nullopt;
  const auto units = pcb_length_from_mils(*mils);
  if (!units) return std::nullopt;
  return *units;
}

std::optional<double> parse_float_with_separators(std::string_view text) {
  text = trim_ascii_space(text);
  std::string kept;
  core::reserve_bounded(kept, text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if (c != '_') {
      kept += c;
      continue;
    }
    // An underscore must stand between two digits: "1_000" is 1000, while "_1", "1_", "1__0" and
    // "1_.5" fail. The end tests come first and keep the neighbour reads in bounds.
    if (i == 0 || i + 1 == text.size() || !core::is_ascii_digit(text[i - 1]) || !core::is_ascii_digit(text[i + 1])) return std::nullopt;
  }
  const auto value = parse_decimal_float(kept);
  // Refuses the words for infinity and NaN as well as overflow, such as "1e999".
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string_view trim_number_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    // Decoding moves next past the character, and begin follows only when it was white space.
    if (!core::unicode_tables::is_number_text_white_space(core::next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the first byte of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t next = start;
    // The character must also end exactly at end; otherwise the bytes stepped over are not one
    // whole character and trimming stops.
    if (!core::unicode_tables::is_number_text_white_space(core::next_code_point(text, next)) || next != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::optional<double> parse_lenient_float(std::string_view text) {
  std::string kept;
  core::reserve_bounded(kept, text.size());
  for (char c : text) {
    // NULs go before trimming, so they cannot shield white space at the ends. Digits on both sides
    // of a NUL are joined.
    if (c != '\0') kept += c;
  }
  return parse_float_with_separators(trim_number_white_space(kept));
}

std::optional<double> parse_board_region_float(std::string_view text) {
  text = trim_number_white_space(text);
  std::string ascii;
  core::reserve_bounded(ascii, text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = core::next_code_point(text, pos);
    if (c < 0x80) {
      ascii += static_cast<char>(c);
      continue;
    }
    // Decimal digits of other scripts become ASCII, so U+0661 turns into "1". Any other character
    // outside ASCII fails.
    const int digit = core::unicode_tables::decimal_digit_value_16_0(c);
    if (digit < 0) return std::nullopt;
    ascii += static_cast<char>('0' + digit);
  }
  // With a leading underscore refused here, the loop below can read ascii[i - 1] at every
  // underscore.
  if (ascii.empty() || ascii.front() == '_') return std::nullopt;
  std::string kept;
  core::reserve_bounded(kept, ascii.size());
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (ascii[i] != '_') {
      kept += ascii[i];
      continue;
    }
    if (i + 1 == ascii.size() || !core::is_ascii_digit(ascii[i - 1]) || !core::is_ascii_digit(ascii[i + 1])) return std::nullopt;
  }
  if (equals_ignoring_case(kept, "infinity") || equals_ignoring_case(kept, "+infinity")) {
    return std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(kept, "-infinity")) return -std::numeric_limits<double>::infinity();
  // There is no finite check, so "nan" is accepted and "1e999" gives infinity, both of which
  // parse_float_with_separators refuses.
  return parse_decimal_float(kept);
}

}  // namespace norvex::pcb
