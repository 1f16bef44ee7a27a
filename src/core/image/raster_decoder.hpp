#pragma once

// The raster pictures a document may embed (BMP, PNG, JPEG, GIF), told apart by their leading
// bytes, sized from their headers and decoded to straight-alpha RGBA8 under one byte limit.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/image/raster_target.hpp"
#include "core/image/rgba8_image.hpp"

namespace norvex::core {

enum class RasterFormat : std::uint8_t { Bmp, Png, Jpeg, Gif };

std::expected<RasterFormat, std::string> detect_raster_format(std::string_view bytes);
// The header's size, each decoder's own checks included.
std::expected<RasterSize, std::string> probe_raster_size(std::string_view bytes);
// The whole picture; a picture whose pixels would pass `max_decoded_bytes` is refused before
// anything is reserved.
std::expected<Rgba8Image, std::string> decode_raster_rgba8(std::string_view bytes, std::uint64_t max_decoded_bytes);
// The picture handed to `target` row by row by the decoder of its format.
std::expected<void, std::string> decode_raster_into(std::string_view bytes, RasterTarget& target);
// The picture reduced to `size` on its way in, never held at its own size: decoded row by row
// (a JPEG at the smallest of the library's scaled sizes that covers `size`) and averaged down.
// The picture must be at least `size` on both sides and reducible (`reducible_source_size`);
// an interlaced PNG or GIF, which comes in passes, is refused.
std::expected<Rgba8Image, std::string> decode_raster_reduced(std::string_view bytes, RasterSize size);

}  // namespace norvex::core
