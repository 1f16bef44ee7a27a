#pragma once

// Windows bitmaps read by hand: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel, bit-field
// masks, run-length 4 and 8 bit, rows bottom-up or top-down, an info header of 40 bytes or one
// of its longer successors. Every other form is refused with a reason.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/image/raster_target.hpp"
#include "core/image/rgba8_image.hpp"

namespace norvex::core {

struct BmpSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The pixel size the file and info headers give; the pixel form is the decoder's to judge.
std::expected<BmpSize, std::string> read_bmp_size(std::string_view file);

// The whole picture as straight-alpha RGBA8, rows top first. An uncompressed 32-bit picture
// whose fourth bytes are all zero is opaque: such files carry no alpha at all, and reading the
// zeros as alpha would make the picture vanish. Runs and deltas that leave the picture are
// clipped; pixels no run reaches stay transparent.
std::expected<Rgba8Image, std::string> decode_bmp_rgba8(std::string_view file, std::uint64_t max_decoded_bytes);
// The same picture handed to `target` row by row: top first for an uncompressed picture,
// bottom first for a run-length one, whose rows no run reaches are never handed out.
std::expected<void, std::string> decode_bmp_into(std::string_view file, RasterTarget& target);
// Whether `decode_bmp_into` hands the rows of this file top first: every file but a run-length
// picture (one it refuses among them, as it hands no row at all).
bool bmp_rows_top_first(std::string_view file);

}  // namespace norvex::core
