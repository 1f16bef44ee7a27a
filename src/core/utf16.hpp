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

// The UTF-16 units of a text as little-endian bytes. Bytes are decoded the other way by
// `decode_utf16_bytes` (core/text_decoders.hpp).
std::string utf8_to_utf16le_bytes(std::string_view utf8);

}  // namespace norvex::core
