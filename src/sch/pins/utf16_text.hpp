#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvex::sch {

// Small UTF-8 / UTF-16 helpers for the side streams, whose texts are stored as UTF-16LE and
// whose length rules count UTF-16 code units.

std::u16string utf8_to_utf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view utf16);
std::size_t utf16_length(std::string_view utf8);

}  // namespace norvex::sch
