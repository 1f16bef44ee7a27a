#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/byte_words.hpp"

namespace norvex::core {

// Unicode helpers over UTF-8 text, independent of any locale. Where a text holds an invalid
// sequence, it reads as U+FFFD.

// Reads the code point at `pos` and advances `pos`; an invalid sequence gives U+FFFD and
// advances past the bytes that form it.
char32_t next_code_point(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);
// The number of bytes append_utf8 writes for a character.
constexpr std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
// Whether every byte of a text is below 0x80. Its words are looked at eight bytes at a time:
// names and designators are asked this over and over, and a byte at a time was most of their
// comparisons.
inline bool is_ascii_text(std::string_view text) {
  return !any_text_byte(
      text, [](std::uint64_t word) { return (word & kEveryByteHigh) != 0; },
      [](unsigned char byte) { return byte >= 0x80; });
}

// Whether the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The number of Unicode scalar values, and the number of UTF-16 code units, of a text.
std::size_t scalar_count(std::string_view utf8);
std::size_t utf16_length(std::string_view utf8);
// The order of two texts by their UTF-16 code units (a proper prefix first): the byte order,
// except that a character beyond the Basic Multilingual Plane, written with surrogates, sorts
// before the characters from U+E000 up.
std::strong_ordering compare_utf16_units(std::string_view a, std::string_view b);

// White space in the Unicode sense (the White_Space property).
bool is_unicode_white_space(char32_t c);
bool has_surrounding_white_space(std::string_view text);
std::string_view trim_unicode_white_space(std::string_view text);

// Case mappings and foldings of Unicode text: core/case_mapping.hpp.

// ASCII-only helpers: only 'A'..'Z' and 'a'..'z' change.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool ascii_equal_ignore_case(std::string_view a, std::string_view b);
bool ascii_ends_with_ignore_case(std::string_view text, std::string_view suffix);
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text without the bytes at either end for which `drop` holds.
template <class Pred>
std::string_view trim_by(std::string_view text, Pred drop) {
  while (!text.empty() && drop(text.front())) text.remove_prefix(1);
  while (!text.empty() && drop(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace norvex::core
