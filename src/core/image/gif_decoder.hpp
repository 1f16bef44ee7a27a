#pragma once

// GIF pictures through libgif: the first frame only, placed on the logical screen, with its
// transparent colour; later frames are never read.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/image/raster_target.hpp"
#include "core/image/rgba8_image.hpp"

namespace norvex::core {

struct GifSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The logical screen size of the file header.
std::expected<GifSize, std::string> read_gif_size(std::string_view file);

// The first frame on a transparent logical screen as straight-alpha RGBA8, rows top first.
std::expected<Rgba8Image, std::string> decode_gif_rgba8(std::string_view file, std::uint64_t max_decoded_bytes);
// The same frame handed to `target` row by row, top first; screen rows the frame does not
// cover are never handed out.
std::expected<void, std::string> decode_gif_into(std::string_view file, RasterTarget& target);

}  // namespace norvex::core
