#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvex::core {

// The single-byte code page of record text. Texts are UTF-8 std::strings; bytes are
// std::strings too. Every byte decodes (the five unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D stand for the C1 controls of the same value), so decoding then encoding gives any byte
// string back. None of these operations fails.

std::string decode_windows_1252(std::string_view bytes);
// The code page's byte for a code point; none for characters outside it and for the five C1
// controls above (which `push_windows_1252_char` handles first).
std::optional<std::uint8_t> windows_1252_byte(char32_t c);
// One byte per character: the code page, then "??" above U+FFFF, then the best-fit table,
// then '?'.
void push_windows_1252_char(char32_t c, std::string& out);
std::string encode_windows_1252(std::string_view text);
// One byte per character without best fit: characters outside the code page become '?'.
std::string encode_windows_1252_lossy(std::string_view text);

// Pipe escaping. Fields of a text record are separated by '|', so a '|' inside a key or a value
// is stored as the byte 0x8E (and 0x8E itself doubled); the UTF-8 twins use U+00A6 and U+008E.
std::string escape_pipe_characters(std::string_view text);
std::string unescape_pipe_characters(std::string text);
// Whether the text holds an escape that `unescape_pipe_characters` undoes.
bool has_pipe_escapes(std::string_view text);
std::string encode_escaped_windows_1252(std::string_view text);
std::string unescape_pipe_bytes(std::string_view bytes, bool designator_rule);
std::string unescape_field_bytes(std::string_view field, bool designator_rule);

// The best-fit byte of a character outside the code page, if the table has one.
std::optional<std::uint8_t> best_fit_byte(char32_t c);

}  // namespace norvex::core
