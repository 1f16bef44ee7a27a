/*
 * Decides from a key's text alone whether a FileHeader field belongs to the symbol index or to the
 * font list. Both tests match a fixed word and, CompCount aside, require a number at the end of
 * the key, so a bare word or trailing letters are refused. The symbol test bounds the number's
 * value and accepts a %UTF8% prefix, while the font test does neither.
 */
#include "sch/schlib/header_keys.hpp"

#include <array>
#include <cstdint>

namespace norvex::sch::schlib {
namespace {

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    char p = prefix[i];
    if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 'a' + 'A');
    if (c != p) return false;
  }
  return true;
}

// A run of ASCII digits whose value fits 64 unsigned bits; its length, or 0 when none.
std::size_t number_length(std::string_view text) {
  std::size_t i = 0;
  std::uint64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tested before multiplying, so the value cannot wrap: 18446744073709551615 passes, and one
    // more makes the whole run count as no number.
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
    ++i;
  }
  return i;
}

// The empty text needs its own test, as its length 0 would equal the 0 returned for no number.
bool is_whole_number(std::string_view text) { return !text.empty() && number_length(text) == text.size(); }

bool is_prefix_then_number(std::string_view key, std::string_view prefix) {
  return starts_with_ignoring_ascii_case(key, prefix) && is_whole_number(key.substr(prefix.size()));
}

}  // namespace

bool is_symbol_index_key(std::string_view key) {
  // Must come before the prefix is stripped, otherwise %UTF8%CompCount would pass.
  if (key.size() == 9 && starts_with_ignoring_ascii_case(key, "CompCount")) return true;
  if (starts_with_ignoring_ascii_case(key, "%UTF8%")) key.remove_prefix(6);
  for (std::string_view prefix : {"LibRef", "PartCount", "CompDescr", "AliasCount"}) {
    if (is_prefix_then_number(key, prefix)) return true;
  }
  if (!starts_with_ignoring_ascii_case(key, "Comp")) return false;
  std::string_view rest = key.substr(4);
  // For Comp12Alias0 the rest is 12Alias0; two digits are cut, and Alias0 remains to be matched.
  const std::size_t digits = number_length(rest);
  if (digits == 0) return false;
  rest.remove_prefix(digits);
  return is_prefix_then_number(rest, "Alias");
}

bool is_font_key(std::string_view key) {
  for (std::string_view prefix : {"FontName", "Size", "Rotation", "Underline", "Italic", "Bold", "StrikeOut"}) {
    if (starts_with_ignoring_ascii_case(key, prefix)) {
      const std::string_view rest = key.substr(prefix.size());
      // Any run of digits counts here, however large its value.
      if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos) return true;
    }
  }
  return false;
}

}  // namespace norvex::sch::schlib
