#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/unicode_text.hpp"

namespace norvex::core {

// Unicode case operations on UTF-8 text, independent of any locale. Invalid UTF-8 sequences
// are read as U+FFFD.

// Full uppercase mapping (one character may become several, as ß becomes SS).
std::string to_upper_full(std::string_view utf8);
// Full case folding (the C and F mappings, without the Turkic ones).
std::string case_fold_full(std::string_view utf8);
// The uppercase of one character when its full uppercase mapping is a single character of
// the Basic Multilingual Plane; otherwise the character itself.
char32_t upper_if_single_bmp(char32_t c);

// The number of Unicode scalar values, and the number of UTF-16 code units, of a text.
std::size_t scalar_count(std::string_view utf8);
std::size_t utf16_length(std::string_view utf8);


}  // namespace norvex::core
