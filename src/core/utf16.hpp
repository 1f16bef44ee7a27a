#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvex::core {

// UTF-16 text: the one conversion between UTF-8 and UTF-16 used by every format that stores
// UTF-16 (compound-file names, pin side streams, board texts). Unpaired surrogates read as
// U+FFFD; invalid UTF-8 reads as U+FFFD.

std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

// The same over little-endian byte strings. An odd trailing byte is ignored.
std::string utf8_to_utf16le_bytes(std::string_view utf8);
std::string utf16le_bytes_to_utf8(std::string_view bytes);
std::u16string utf16le_bytes_to_units(std::string_view bytes);
// The same where an odd trailing byte reads as one more U+FFFD (names and texts whose byte
// count a file gives, so that a cut text still shows that something was there).
std::string utf16le_bytes_to_utf8_marking_odd_byte(std::string_view bytes);

}  // namespace norvex::core
