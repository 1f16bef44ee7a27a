#pragma once

#include <string>
#include <string_view>

namespace norvex::sch {

// Text frames, notes and harness layout labels keep line breaks and pipes escaped inside one
// field value: "~1" is a line break, "~2" a "|" and "~~" a "~".
std::string encode_multiline_text(std::string_view text);
std::string decode_multiline_text(std::string_view stored);
// The UTF-16 form that the painters measure and draw: line breaks become CR LF, stored raw
// CR and LF characters are dropped.
std::u16string decode_multiline_text_utf16(std::string_view stored);

}  // namespace norvex::sch
