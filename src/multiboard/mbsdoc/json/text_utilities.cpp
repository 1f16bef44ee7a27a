/*
 * Trims text, reads a signed 32-bit number strictly and extends JSON pointers, each from views and
 * without changing its input.
 */
#include "multiboard/mbsdoc/json/text_utilities.hpp"

#include <charconv>

#include "core/checked_reserve.hpp"

namespace norvex::multiboard::mbsdoc {

std::string_view trim_whitespace_and(std::string_view text, bool and_nul) {
  return trim_code_points_if(text,
                             [and_nul](char32_t c) { return (and_nul && c == 0) || core::is_unicode_white_space(c); });
}

std::optional<std::int32_t> parse_trimmed_i32(std::string_view text) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  text = core::trim_by(text, [](char c) { return core::is_ascii_space(c); });
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // One sign only: without this test "+-5" would pass as -5 once the plus is gone.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!core::is_ascii_digit(c)) return std::nullopt;
  }
  std::int32_t value = 0;
  // Parses with the minus still in front, so -2147483648 is accepted while 2147483648 is out of
  // range and gives none.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string append_json_pointer_token(std::string_view pointer, std::string_view token) {
  std::string out;
  // A lower bound, since each escaped character adds one byte.
  core::reserve_bounded(out, pointer.size() + 1 + token.size());
  out.append(pointer);
  out.push_back('/');
  // Escaping in a single pass keeps the tilde of a fresh "~1" from being escaped again: "a/b~"
  // becomes "a~1b~0".
  for (char c : token) {
    if (c == '~') {
      out.append("~0");
    } else if (c == '/') {
      out.append("~1");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace norvex::multiboard::mbsdoc
