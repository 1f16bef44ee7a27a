// Fuzz target: the metafile player. The first byte chooses the raster width (2 to 65), the
// second its height, the third whether text may be left out; the rest is the metafile, played
// as a direct caller plays it and sized as the picture painter sizes it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "schematic/painters/source_image_native/emf_playback.hpp"
#include "schematic/painters/source_image_native/native_image_geometry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norvex::schematic;
  if (size < 3) return 0;
  const std::uint32_t width = 2 + data[0] % 64;
  const std::uint32_t height = 2 + data[1] % 64;
  const bool text_allowed = (data[2] & 1) != 0;
  const std::string_view emf(reinterpret_cast<const char*>(data) + 3, size - 3);
  auto raster = rasterize_emf(1, emf, width, height, 1 << 20, text_allowed);
  if (raster && raster->pixels.size() != std::size_t{width} * height * 4) __builtin_trap();
  (void)native_emf_size(1, emf);
  return 0;
}
