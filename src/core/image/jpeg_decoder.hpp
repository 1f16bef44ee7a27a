#pragma once

// JPEG pictures through libjpeg: baseline and progressive, grey, colour and CMYK, with the
// library's working memory held to `kDecoderAllocationLimit` and a progressive file stopped
// after 1,000 scans, so a hostile file can neither take unbounded memory nor spin on endless
// scans. Library failures come back as values.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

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

}  // namespace norvex::core
