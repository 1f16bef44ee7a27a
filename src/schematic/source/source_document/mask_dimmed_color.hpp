#pragma once

#include <cstdint>

namespace norvex::schematic::source_document {

// One byte of a native colour: red at shift 0, green at 8, blue at 16.
constexpr std::uint32_t color_channel(std::uint32_t color, int shift) { return (color >> shift) & 0xFFu; }

// The colour a painter draws: unchanged when the object is not compile-masked; when it is, each
// of the native colour's red, green and blue bytes (red lowest) moves half way towards 128, the
// half truncated towards zero, and the top byte is cleared.
constexpr std::uint32_t mask_dimmed_color(bool masked, std::uint32_t color, std::uint32_t native_color) {
  if (!masked) return color;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = static_cast<int>(color_channel(native_color, shift));
    out |= static_cast<std::uint32_t>(128 + (c - 128) / 2) << shift;
  }
  return out;
}

}  // namespace norvex::schematic::source_document
