#pragma once

// Small picture files made in the tests, so each decoder case carries the exact bytes that show
// its fault: Windows bitmaps laid out field by field, and PNG, JPEG and GIF files written with
// the same libraries the decoders read them with.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::core::testing {

// A bitmap with a 40-byte info header; `palette` holds B, G, R, 0 quads, `extra` sits between
// the header and the palette (the bit-field masks), `pixels` is the pixel array as stored.
std::string bmp_file(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                     std::string_view palette, std::string_view pixels, std::string_view extra = {});

// The bytes of small integers, one each.
std::string byte_string(std::initializer_list<int> values);

// Little-endian bytes of a 32-bit value.
std::string le32_bytes(std::uint32_t value);

// A PNG of the given colour type and bit depth from rows of samples as PNG stores them (no
// filter byte); `palette` is R, G, B triples, `transparency` the tRNS chunk's bytes.
std::string png_file(std::uint32_t width, std::uint32_t height, int colour_type, int bit_depth, std::string_view rows,
                     std::string_view palette = {}, std::string_view transparency = {}, bool interlaced = false);

// A 1-bit grey PNG whose left half is black and right half white: a small file however large
// the picture, which decodes to four bytes a pixel.
std::string halves_png(std::uint32_t width, std::uint32_t height, bool interlaced = false);

// A JPEG of RGB pixels (3 bytes each, rows top first) at quality 95.
std::string jpeg_file(std::uint32_t width, std::uint32_t height, std::string_view rgb, bool progressive = false);

struct GifFrame {
  std::uint16_t left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indexes;  // width x height
  int transparent = -1;
};
// A GIF with a global colour table of R, G, B triples (a power of two of them) and its frames.
std::string gif_file(std::uint16_t width, std::uint16_t height, std::string_view colours,
                     const std::vector<GifFrame>& frames);

}  // namespace norvex::core::testing
