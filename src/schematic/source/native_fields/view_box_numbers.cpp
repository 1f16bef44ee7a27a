/*
 * Splits the text into tokens and turns up to four of them into floats, each judged separately, so
 * a malformed one does not disturb its neighbours.
 */
#include "schematic/source/native_fields/view_box_numbers.hpp"

#include <charconv>
#include <cstddef>

namespace norvex::schematic {
namespace {

bool view_box_separator(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == ','; }

ViewBoxNumber view_box_token(std::string_view token) {
  for (const char c : token) {
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return {};
  }
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    // from_chars accepts no leading plus, so the sign is removed here and applied to the result.
    token.remove_prefix(1);
  }
  std::size_t digits = 0, points = 0;
  for (const char c : token) {
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return {};
    }
  }
  // Refuses tokens such as "." and "1..2", while "1." and ".5" pass.
  if (digits == 0 || points > 1) return {};
  float value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::fixed);
  // A number outside the float range is reported as an error and leaves the slot absent.
  if (error != std::errc() || end != token.data() + token.size()) return {};
  return {true, negative ? -value : value};
}

}  // namespace

ViewBoxNumbers parse_view_box_numbers(std::string_view text) {
  ViewBoxNumbers numbers{};
  std::size_t slot = 0, at = 0;
  while (slot < numbers.size() && at < text.size()) {
    while (at < text.size() && view_box_separator(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !view_box_separator(text[at])) ++at;
    // A refused token still uses up its slot. The length test keeps trailing separators from
    // filling one.
    if (at > start) numbers[slot++] = view_box_token(text.substr(start, at - start));
  }
  return numbers;
}

}  // namespace norvex::schematic
