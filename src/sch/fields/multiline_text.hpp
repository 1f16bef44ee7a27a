#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::sch {

// Text frames, notes and harness layout labels keep line breaks and pipes escaped inside one
// field value: "~1" is a line break, "~2" a "|" and "~~" a "~".
std::string encode_multiline_text(std::string_view text);
std::string decode_multiline_text(std::string_view stored);
// The UTF-16 form that the painters measure and draw: line breaks become CR LF, stored raw
// CR and LF characters are dropped.
std::vector<std::uint16_t> decode_multiline_text_utf16(std::string_view stored);
// Plain UTF-8 to UTF-16 code units (invalid sequences become U+FFFD).
std::vector<std::uint16_t> utf8_to_utf16_units(std::string_view text);

}  // namespace norvex::sch
