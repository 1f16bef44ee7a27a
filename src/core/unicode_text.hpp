#pragma once

#include <string>
#include <string_view>

namespace norvex::core {

// Small Unicode helpers over UTF-8 text shared by the record codecs.

// Reads the code point at `pos` and advances `pos`; an invalid sequence gives U+FFFD and
// advances past the bytes that form it.
char32_t next_code_point(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);

// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// White space in the Unicode sense (the White_Space property).
bool is_unicode_white_space(char32_t c);
bool has_surrounding_white_space(std::string_view text);
std::string_view trim_unicode_white_space(std::string_view text);

// Full Unicode lower-casing (language-neutral).
std::string to_lower_full(std::string_view text);
// Character-by-character comparison after simple lower-casing of each character.
bool eq_ignore_case(std::string_view a, std::string_view b);

// ASCII-only helpers: only 'A'..'Z' and 'a'..'z' change.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool ascii_equal_ignore_case(std::string_view a, std::string_view b);

}  // namespace norvex::core
