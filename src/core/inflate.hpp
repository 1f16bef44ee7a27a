#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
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

// A whole zlib stream inflated in one call into the `room` bytes at `out`, many bytes of its
// repeats copied at a time: the size of the output and the bytes of `data` the stream took, its
// trailer included. None when the stream is not sound and ended within the room: a caller then
// decodes it on its own road, which says what the stream is.
struct WholeInflated {
  std::size_t made = 0;
  std::size_t taken = 0;
};
std::optional<WholeInflated> inflate_zlib_whole(std::string_view data, void* out, std::size_t room);

// Raw deflate data (RFC 1951: no header, no trailer) as archive members hold it, decoded on the
// same loop. The output stops at `declared_size` bytes: what the stream holds beyond is never
// produced, and a stream that ends sooner gives the bytes it made. The output starts with room
// for at most `first_reserve` bytes and grows as the data fills it. Fails only on bad data.
std::expected<std::string, InflateFailure> inflate_raw(std::string_view data, std::uint64_t declared_size,
                                                       std::uint64_t first_reserve);

}  // namespace norvex::core
