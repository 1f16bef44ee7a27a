#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace norvex::core {

// Decoders of the Unicode encoding forms into UTF-8 text. Every ill-formed piece becomes
// U+FFFD; none of them fails.

// Where UTF-8 text first goes wrong: the bytes before `valid_up_to` are well formed; at it
// stands either an invalid sequence of `error_len` bytes (the maximal subpart of a
// well-formed sequence, or one byte that begins none), or, when `error_len` is none, a
// sequence that the end of the input cuts short.
struct Utf8Error {
  std::size_t valid_up_to = 0;
  std::optional<std::size_t> error_len;
};

// The first fault at or after `from`, or none when the rest is well formed.
std::optional<Utf8Error> find_utf8_error(std::string_view bytes, std::size_t from = 0);

enum class ByteOrder { Little, Big };

// UTF-16 code units in the given byte order: the one decoder of UTF-16 bytes (compound-file
// names, pin side streams, board texts, project files). A surrogate pair makes one character;
// every other surrogate becomes U+FFFD and the unit after a lone high surrogate is decoded by
// itself; an odd byte left at the end becomes one U+FFFD, so that a text cut short still shows
// that something was there (a reader whose format drops that byte passes the even part).
std::string decode_utf16_bytes(std::string_view bytes, ByteOrder order);

// UTF-32 code units in the given byte order. A surrogate code point or a value above
// U+10FFFF becomes U+FFFD; 1 to 3 bytes left at the end become one U+FFFD.
std::string decode_utf32_bytes(std::string_view bytes, ByteOrder order);

}  // namespace norvex::core
