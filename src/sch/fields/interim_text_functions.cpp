/*
 * Converts decimal field texts to and from doubles, and lists or finds pairs of marker codes.
 * Parsing checks the whole text against decimal_form before strtod sees it, so a number with
 * trailing characters is refused rather than cut short. Formatting is for display: it rounds to
 * three decimals and groups thousands with commas, which the parser does not accept. Both pair
 * functions walk kMarkerCodes in the same order, so their results are ordered alike.
 */
#include "sch/fields/interim_text_functions.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/unicode_text.hpp"

namespace norvex::sch {

namespace {

constexpr std::array<std::string_view, 17> kMarkerCodes = {"PNI", "PNB", "PNO", "PNC", "PNP", "PNZ",
                                                           "PNE", "PNR", "PTI", "PTO", "PTB", "PTU",
                                                           "SEI", "SEO", "SEB", "SEU", "UNC"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Accepts ".5", "5." and "-1.25", but not "." or "1e", since a mantissa and a started exponent
// each need a digit.
bool decimal_form(std::string_view t, bool exponent_allowed) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && exponent_allowed && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == t.size();
}

}  // namespace

// Returns nullopt for text that is neither a number nor a known word, including empty text. A
// number too large for a double, such as "1e999" with exponents allowed, becomes infinity.
std::optional<double> parse_decimal_text(std::string_view text, bool exponent_allowed) {
  std::string_view t = text;
  while (!t.empty() && t.back() == '\0') t.remove_suffix(1);
  if (decimal_form(t, exponent_allowed)) {
    // strtod needs a terminating NUL, which a view does not guarantee, hence the copy.
    std::string copy(t.starts_with('+') ? t.substr(1) : t);
    return std::strtod(copy.c_str(), nullptr);
  }
  // White space is trimmed only for the words: " 5" has already failed decimal_form and ends as
  // nullopt.
  const std::string word = core::ascii_lower(core::trim_unicode_white_space(text));
  if (word == "infinity" || word == "+infinity") return HUGE_VAL;
  if (word == "-infinity") return -HUGE_VAL;
  if (word == "nan" || word == "+nan" || word == "-nan") return std::nan("");
  return std::nullopt;
}

std::string format_decimal_text(double value) {
  // NaN and infinity must leave here: their formatted text has no '.', and the substr(dot) below
  // would throw.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const std::string fixed = fmt::format("{:.3f}", value);
  const bool negative = fixed.starts_with('-');
  const std::string_view body = std::string_view(fixed).substr(negative ? 1 : 0);
  const std::size_t dot = body.find('.');
  const std::string_view integer = body.substr(0, dot);
  std::string out = negative ? "-" : "";
  for (std::size_t i = 0; i < integer.size(); ++i) {
    // A comma goes wherever a multiple of three digits remains: 1234567.5 has seven integer
    // digits, so commas precede indexes 1 and 4, giving "1,234,567.500".
    if (i != 0 && (integer.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(integer[i]);
  }
  out += body.substr(dot);
  return out;
}

std::vector<std::string> marker_pairs() {
  std::vector<std::string> pairs;
  for (std::size_t a = 0; a < kMarkerCodes.size(); ++a) {
    // Starting b at a pairs each code with itself and gives no pair twice: 17 + 16 + ... + 1 =
    // 153.
    for (std::size_t b = a; b < kMarkerCodes.size(); ++b) pairs.push_back(fmt::format("{}_{}", kMarkerCodes[a], kMarkerCodes[b]));
  }
  return pairs;
}

std::vector<std::string> marker_pairs_in_text(std::string_view text) {
  const std::string lowered = core::to_lower_full(text);
  std::vector<std::string> found;
  for (std::size_t a = 0; a < kMarkerCodes.size(); ++a) {
    for (std::size_t b = a; b < kMarkerCodes.size(); ++b) {
      const std::string forward = core::ascii_lower(fmt::format("{}_{}", kMarkerCodes[a], kMarkerCodes[b]));
      const std::string backward = core::ascii_lower(fmt::format("{}_{}", kMarkerCodes[b], kMarkerCodes[a]));
      // This is a plain substring search, so a pair inside a longer word counts too.
      if (lowered.find(forward) != std::string::npos || lowered.find(backward) != std::string::npos) {
        found.push_back(fmt::format("{}_{}", kMarkerCodes[a], kMarkerCodes[b]));
      }
    }
  }
  return found;
}

}  // namespace norvex::sch
