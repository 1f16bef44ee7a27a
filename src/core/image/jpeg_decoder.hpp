#pragma once

// JPEG pictures through libjpeg: baseline and progressive, grey, colour and CMYK, with the
// library's working memory held to `kDecoderAllocationLimit` and a progressive file stopped
// after 1,000 scans, so a hostile file can neither take unbounded memory nor spin on endless
// scans. Library failures come back as values.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/image/raster_target.hpp"
#include "core/image/rgba8_image.hpp"

namespace norvex::core {

inline constexpr int kJpegScanLimit = 1000;

struct JpegSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The frame size, from the headers alone.
std::expected<JpegSize, std::string> read_jpeg_size(std::string_view file);

// The whole picture as opaque RGBA8, rows top first.
std::expected<Rgba8Image, std::string> decode_jpeg_rgba8(std::string_view file, std::uint64_t max_decoded_bytes);
// The same picture handed to `target` row by row, top first. For a target that reduces the
// picture, the library decodes it at the smallest of its scaled sizes (eighths of the frame)
// that still covers the reduced size, and that size is what `target` is given.
std::expected<void, std::string> decode_jpeg_into(std::string_view file, RasterTarget& target);

}  // namespace norvex::core
