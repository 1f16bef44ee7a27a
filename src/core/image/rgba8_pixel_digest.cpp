#include "core/image/rgba8_pixel_digest.hpp"

#include "core/sha256.hpp"

namespace norvex::core {

std::string rgba8_pixel_digest(std::uint32_t width, std::uint32_t height, std::string_view pixels) {
  static constexpr char kDomain[] = "sch-paint-rgba8-a0";  // sizeof counts the terminating zero
  char sides[8];
  for (int i = 0; i < 4; ++i) {
    sides[i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
    sides[4 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
  }
  Sha256 digest;
  digest.update(std::string_view(kDomain, sizeof kDomain));
  digest.update(std::string_view(sides, sizeof sides));
  digest.update(pixels);
  return "sha256:" + digest_to_hex(digest.finish());
}

}  // namespace norvex::core
