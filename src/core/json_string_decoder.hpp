#pragma once

// The inside of a JSON string literal: its escapes resolved, its bytes checked. Every JSON reader
// of the program decodes strings here, each turning a fault into its own message and position.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace norvex::core {

enum class JsonStringFault : std::uint8_t {
  ControlCharacter,          // a raw byte below 0x20
  InvalidEscape,             // a backslash before another byte, or \u without four hex digits
  LoneLeadingSurrogate,      // a trailing surrogate alone, or a leading one not followed by a trailing one
  UnexpectedEndOfHexEscape,  // a leading surrogate not followed by a further \u
  EofWhileParsingString,     // the text ends inside the string or inside a \u escape
  InvalidUnicodeCodePoint,   // bytes that are not UTF-8
};

// "control character (\u0000-\u001F) found while parsing a string", "invalid escape" and so on.
std::string_view json_string_fault_message(JsonStringFault fault);

struct JsonStringFaultAt {
  JsonStringFault fault;
  std::size_t offset;  // the last byte read when the fault was noticed
};

// Decodes the string whose contents start at `pos` (just after the opening quotation mark) up to
// its closing quotation mark, appending the decoded bytes to `out` when it is given. Returns the
// position of the closing quotation mark. Raw bytes are checked as UTF-8 only when `check_utf8`
// is set (a reader that has checked its whole input leaves it off).
std::expected<std::size_t, JsonStringFaultAt> decode_json_string(std::string_view text, std::size_t pos,
                                                                 std::string* out, bool check_utf8);

// The length of the run of bytes from `pos` that need no decoding: up to the first quotation
// mark, backslash or control byte, or the end.
std::size_t json_plain_run_length(std::string_view text, std::size_t pos);

}  // namespace norvex::core
