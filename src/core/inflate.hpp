#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace norvex::core {

// zlib streams (RFC 1950): a two-byte header, deflate data and an Adler-32 trailer. This is
// the one inflater of the program; the formats differ only in what they make of a stream
// that ends early, which the caller states.

// What a stream cut short gives: an error, or the bytes decoded before the cut (a missing or
// partial trailer then leaves nothing to check).
enum class TruncatedStream { Fail, KeepPrefix };

struct InflateFailure {
  enum class Kind {
    Invalid,    // a bad header, bad deflate data or a trailer that does not match
    Truncated,  // the input ended first (only under TruncatedStream::Fail)
    TooLarge,   // the output would pass the limit
  };
  Kind kind;
  std::string reason;        // zlib's own wording for Invalid
  std::uint64_t produced = 0;  // for TooLarge: the bytes decoded when the limit was passed
};

// Inflates `data` to at most `max_bytes` bytes. The output never grows far past the limit:
// it stops one byte beyond it.
std::expected<std::string, InflateFailure> inflate_zlib(std::string_view data, std::uint64_t max_bytes,
                                                        TruncatedStream truncated);

}  // namespace norvex::core
