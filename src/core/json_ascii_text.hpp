#pragma once

// JSON string bodies written in ASCII alone, for texts whose bytes are hashed or compared as
// identities, so that the same characters always give the same bytes whatever the input's own
// encoding choices. Texts for people go through json_writer.hpp, which keeps UTF-8 as it is.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvex::core {

// The body of a JSON string literal (without its quotes) for a UTF-8 text: \" \\ \b \f \n \r \t
// for those characters, the printable ASCII characters as they are, every other character as
// \u and four lower-case hexadecimal digits, one beyond U+FFFF as its surrogate pair. An invalid
// sequence stands for U+FFFD, as next_code_point reads it.
void append_json_ascii_string_body(std::string& out, std::string_view utf8);

// The length of that body, measured without writing it.
std::uint64_t json_ascii_string_body_length(std::string_view utf8);

// Whether that body is the text itself: every byte printable ASCII other than the quote and the
// backslash, as the bytes of nearly every identity text are.
bool is_plain_json_ascii(std::string_view utf8);

}  // namespace norvex::core
