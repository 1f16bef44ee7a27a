#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvex::sch {

// Small UTF-8 / UTF-16 helpers for the side streams, whose texts are stored as UTF-16LE and
// whose length rules count UTF-16 code units.

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t utf8_sequence_length(unsigned char lead);
// The code point of one UTF-8 sequence; U+FFFD when it is malformed.
char32_t utf8_code_point(std::string_view sequence);
void append_utf8(std::string& out, char32_t c);

std::u16string utf8_to_utf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view utf16);
std::size_t utf16_length(std::string_view utf8);

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace norvex::sch
