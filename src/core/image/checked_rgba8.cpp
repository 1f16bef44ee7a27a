#include "core/image/checked_rgba8.hpp"

namespace norvex::core {

std::expected<std::uint64_t, std::string> checked_rgba8_byte_len(std::uint64_t width_px, std::uint64_t height_px) {
  constexpr std::uint64_t kMaxSide = 16384;
  constexpr std::uint64_t kMaxBytes = 134217728;
  if (width_px < 1 || width_px > kMaxSide || height_px < 1 || height_px > kMaxSide) {
    return std::unexpected(std::string("invalid Paint IR image dimensions"));
  }
  // Both sides are at most 2^14, so the product cannot overflow.
  const std::uint64_t bytes = width_px * height_px * 4;
  if (bytes > kMaxBytes) return std::unexpected(std::string("Paint IR image resource budget exceeded"));
  return bytes;
}

}  // namespace norvex::core
