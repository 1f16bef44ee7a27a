#pragma once

// The Adler-32 checksum that closes a zlib stream (RFC 1950), the one way the program takes it:
// 64 bytes at a time where the processor has AVX-512, 32 where it has AVX2, else through zlib.

#include <cstdint>
#include <string_view>

namespace norvex::core {

inline constexpr std::uint32_t kAdler32Start = 1;

// The checksum `adler` carried on over `bytes`; from kAdler32Start for a whole text.
std::uint32_t adler32_update(std::uint32_t adler, std::string_view bytes);

}  // namespace norvex::core
