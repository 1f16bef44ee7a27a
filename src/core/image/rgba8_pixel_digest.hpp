#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/sha256.hpp"

namespace norvex::core {

// The identity of decoded RGBA8 pixels: "sha256:" and the lowercase hexadecimal SHA-256 of the
// 19 bytes "sch-paint-rgba8-a0" with its terminating zero byte, the width and the height as
// big-endian 32-bit numbers, then the pixel bytes.
std::string rgba8_pixel_digest(std::uint32_t width, std::uint32_t height, std::string_view pixels);

// The same identity taken over the pixels as they come, a row or any other piece at a time.
class Rgba8PixelDigest {
 public:
  Rgba8PixelDigest(std::uint32_t width, std::uint32_t height);
  void update(std::string_view pixels) { digest_.update(pixels); }
  // The identity of the pixels given so far; the digest is spent afterwards.
  std::string finish();

 private:
  Sha256 digest_;
};

}  // namespace norvex::core
