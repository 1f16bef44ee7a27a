// Fuzz target: the pictures a sheet may embed. The bytes go to the raster decoders (BMP, PNG,
// JPEG, GIF told apart by their leading bytes) as a bare picture, and as a Storage payload
// through the page's image registry (the payload split, the preview choice, the decode and the
// normalised resource) under the page's budgets. A picture gives pixels or a refusal, never a
// crash, a hang or an allocation past the budget. SVG payloads are left to the SVG tests.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/image/raster_decoder.hpp"
#include "sch/storage/image_payload.hpp"
#include "schematic/source/source_image/image_resources.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvex;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (core::detect_raster_format(bytes)) {
    (void)core::probe_raster_size(bytes);
    auto image = core::decode_raster_rgba8(bytes, std::uint64_t{1} << 26);
    if (image && image->pixels.size() != std::uint64_t{image->width} * image->height * 4) __builtin_trap();
  }
  auto split = sch::decode_embedded_image_payload(bytes);
  if (!split || split->image_format == sch::ImageFormat::Svg) return 0;
  schematic::ImageResourceRegistry registry;
  auto resource = registry.decode_embedded_image(bytes);
  if (resource && registry.decoded_total() > schematic::kImageDecodedByteLimit) __builtin_trap();
  return 0;
}
