/*
 * Hashes a fixed label, the two sides and then the pixels, so pictures with equal bytes but
 * different shapes, such as 2 x 8 and 4 x 4, feed the hash different input.
 */
#include "core/image/rgba8_pixel_digest.hpp"

namespace norvex::core {

Rgba8PixelDigest::Rgba8PixelDigest(std::uint32_t width, std::uint32_t height) {
  static constexpr char kDomain[] = "sch-paint-rgba8-a0";  // sizeof counts the terminating zero
  char sides[8];
  // Most significant byte first whatever the machine's own order: a width of 258 becomes 0, 0, 1,
  // 2.
  for (int i = 0; i < 4; ++i) {
    sides[i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
    sides[4 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
  }
  digest_.update(std::string_view(kDomain, sizeof kDomain));
  digest_.update(std::string_view(sides, sizeof sides));
}

std::string Rgba8PixelDigest::finish() { return "sha256:" + digest_to_hex(digest_.finish()); }

std::string rgba8_pixel_digest(std::uint32_t width, std::uint32_t height, std::string_view pixels) {
  Rgba8PixelDigest digest(width, height);
  digest.update(pixels);
  return digest.finish();
}

}  // namespace norvex::core
