#include "sch/fields/text_functions.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"

namespace norvex::sch {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the text is [sign] digits [. digits] [exponent] with at least one mantissa digit.
bool is_decimal_form(std::string_view t, bool allow_exponent) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    if (!allow_exponent) return false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == t.size();
}

}  // namespace

std::string format_decimal_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The C library rounds the exact binary value, ties to even, and writes every digit.
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string_view fixed(buffer, static_cast<std::size_t>(n));
  const bool negative = fixed.front() == '-';
  if (negative) fixed.remove_prefix(1);
  const std::size_t dot = fixed.find('.');
  const std::string_view integer = fixed.substr(0, dot);
  std::string out;
  core::reserve_bounded(out, fixed.size() + integer.size() / 3 + 2);
  if (negative) out.push_back('-');
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (i != 0 && (integer.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(integer[i]);
  }
  out += fixed.substr(dot);
  return out;
}

std::optional<double> parse_decimal_text(std::string_view text, bool allow_exponent) {
  std::string_view body = text;
  while (!body.empty() && body.back() == '\0') body.remove_suffix(1);
  if (is_decimal_form(body, allow_exponent)) {
    // The form is checked, so strtod reads all of it; overflow gives infinity of the sign.
    const std::string copy(body);
    return std::strtod(copy.c_str(), nullptr);
  }
  const std::string word = core::ascii_lower(core::trim_unicode_white_space(text));
  if (word == "infinity" || word == "+infinity") return std::numeric_limits<double>::infinity();
  if (word == "-infinity") return -std::numeric_limits<double>::infinity();
  if (word == "nan" || word == "+nan" || word == "-nan") return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

std::string sanitize_storage_name(std::string_view reference) {
  // Lengths are counted in UTF-16 units, the unit of the compound file's 31-unit name limit, so
  // that a sanitised name is always one the file can hold: a character beyond the BMP counts
  // twice, and the cut never splits it.
  std::string out;
  core::reserve_bounded(out, reference.size());
  std::size_t units = 0;
  std::size_t cut_at_30 = std::string::npos;
  for (char c : reference) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) {
      const std::size_t weight = b >= 0xF0 ? 2 : 1;
      if (cut_at_30 == std::string::npos && units + weight > 30) cut_at_30 = out.size();
      units += weight;
    }
    switch (c) {
      case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': case '!':
        out.push_back('_');
        break;
      default:
        out.push_back(c);
    }
  }
  if (units >= 32) out.resize(cut_at_30);
  return out;
}

std::string unescape_pipe_characters_copy(std::string_view text) {
  return core::unescape_pipe_characters(std::string(text));
}

}  // namespace norvex::sch
