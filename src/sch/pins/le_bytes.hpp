#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvex::sch {

// Little-endian reading and writing over byte strings (the side streams' bodies and frames).

inline std::uint8_t byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// Reads `width` bytes at `at`; bytes past the end read as 0.
inline std::uint32_t read_le_padded(std::string_view bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    const std::size_t k = at + static_cast<std::size_t>(i);
    if (k >= at && k < bytes.size()) value |= std::uint32_t{byte_at(bytes, k)} << (8 * i);
  }
  return value;
}

inline std::uint32_t read_le32(std::string_view bytes, std::size_t at) { return read_le_padded(bytes, at, 4); }

inline void push_le(std::string& out, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>(static_cast<std::uint8_t>(value >> (8 * i))));
}

}  // namespace norvex::sch
