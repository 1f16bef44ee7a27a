#pragma once

// Small text operations shared by the readers of system document members and of the logical
// document.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"

namespace norvex::multiboard::mbsdoc {

// The lossy UTF-16 and UTF-32 decoders are the program's own (core/text_decoders.hpp).
using core::decode_utf16_bytes;
using core::decode_utf32_bytes;

// Equal length in bytes, and equal bytes once A to Z are read as a to z.
inline bool names_equal_ignore_ascii_case(std::string_view a, std::string_view b) {
  return core::ascii_equal_ignore_case(a, b);
}

// The text without the Unicode white space, and without U+0000 as well when `and_nul` is set,
// at both ends.
std::string_view trim_whitespace_and(std::string_view text, bool and_nul);

// The text without the code points at either end for which `drop` holds.
template <class Pred>
std::string_view trim_code_points_if(std::string_view text, Pred drop) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!drop(core::next_code_point(text, next))) break;
    begin = next;
  }
  // Backward: step over whole code points from the end.
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t at = start;
    if (!drop(core::next_code_point(text, at)) || at != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// A signed 32-bit number held as text: NUL characters at the end and ASCII white space at both
// ends dropped, an optional sign, then ASCII digits only; none otherwise or out of range.
std::optional<std::int32_t> parse_trimmed_i32(std::string_view text);

// The pointer extended by one reference token, "~" written "~0" and "/" written "~1".
std::string append_json_pointer_token(std::string_view pointer, std::string_view token);

}  // namespace norvex::multiboard::mbsdoc
