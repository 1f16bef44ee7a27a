#pragma once

#include <cstdint>
#include <string>

namespace norvex::core {

// Decoded pixels: width x height x 4 bytes R, G, B, A with straight alpha, rows top first.
struct Rgba8Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string pixels;
};

// A picture's size in pixels.
struct RasterSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const RasterSize&) const = default;
};

// What a picture decoder may allocate for one picture, beyond the pixels it returns.
inline constexpr std::uint64_t kDecoderAllocationLimit = 536870912;

}  // namespace norvex::core
