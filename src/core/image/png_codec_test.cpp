#include "core/image/png_codec.hpp"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/image/rgba8_pixel_digest.hpp"

namespace norvex::core {
namespace {

// A 3 x 2 image whose every byte differs, so a row or channel out of place shows.
std::string sample_pixels() {
  std::string pixels;
  for (int i = 0; i < 3 * 2 * 4; ++i) pixels.push_back(static_cast<char>(i * 11 + 3));
  return pixels;
}

std::string sample_file() {
  auto file = encode_png_rgba8(3, 2, sample_pixels(), 1 << 20);
  EXPECT_TRUE(file.has_value()) << file.error().reason;
  return file.value_or("");
}

TEST(PngCodec, EncodedPixelsDecodeToTheSameBytes) {
  const std::string file = sample_file();
  const auto header = read_png_header(file);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->width, 3u);
  EXPECT_EQ(header->height, 2u);
  EXPECT_TRUE(is_plain_rgba8(*header));
  const auto image = decode_png_rgba8(file, 24);
  ASSERT_TRUE(image.has_value()) << image.error().reason;
  EXPECT_EQ(image->width, 3u);
  EXPECT_EQ(image->height, 2u);
  EXPECT_EQ(image->pixels, sample_pixels());
}

// The library's own encoding of the same pixels with the same settings, searching every filter
// on every row itself: what the encoder's bytes must equal.
void append_output(png_structp png, png_bytep bytes, std::size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), count);
}
void flush_output(png_structp) {}

std::string library_search_encoding(std::uint32_t width, std::uint32_t height, const std::string& pixels) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_output, flush_output);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < height; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(pixels.data() + std::size_t{y} * width * 4));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The filter type byte of each row of an encoded file.
std::vector<int> row_filters(const std::string& file, std::uint32_t width, std::uint32_t height) {
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const auto length = (std::uint32_t{static_cast<unsigned char>(file[at])} << 24) |
                        (std::uint32_t{static_cast<unsigned char>(file[at + 1])} << 16) |
                        (std::uint32_t{static_cast<unsigned char>(file[at + 2])} << 8) |
                        std::uint32_t{static_cast<unsigned char>(file[at + 3])};
    if (file.compare(at + 4, 4, "IDAT") == 0) compressed += file.substr(at + 8, length);
    at += 12 + length;
  }
  const std::size_t stride = std::size_t{width} * 4 + 1;
  std::string raw(stride * height, '\0');
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                       compressed.size()),
            Z_OK);
  std::vector<int> filters;
  for (std::uint32_t y = 0; y < height; ++y) filters.push_back(static_cast<unsigned char>(raw[y * stride]));
  return filters;
}

TEST(PngCodec, EncodesTheBytesOfTheLibrarysOwnFilterSearch) {
  // Pictures whose rows favour different filters: noise, ramps across and down, flat areas,
  // mixtures of them, and the sides where the library leaves filters out.
  std::uint32_t seed = 12345;
  const auto noise = [&seed](std::uint32_t, std::uint32_t, int) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>(seed >> 24);
  };
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::function<int(std::uint32_t x, std::uint32_t y, int channel)> sample;
  };
  const std::vector<Case> cases = {
      {"noise", 37, 23, noise},
      {"ramp across", 64, 16, [](std::uint32_t x, std::uint32_t, int c) { return static_cast<int>(x * 3 + c); }},
      {"ramp down", 16, 64, [](std::uint32_t, std::uint32_t y, int c) { return static_cast<int>(y * 5 + c * 7); }},
      {"diagonal", 48, 48, [](std::uint32_t x, std::uint32_t y, int c) { return static_cast<int>(x * 2 + y * 3 + c); }},
      {"flat", 20, 10, [](std::uint32_t, std::uint32_t, int c) { return 40 + c; }},
      {"bands of noise and ramps", 80, 60,
       [&noise](std::uint32_t x, std::uint32_t y, int c) {
         switch ((y / 6) % 4) {
           case 0: return noise(x, y, c);
           case 1: return static_cast<int>(x * 4 + c);
           case 2: return static_cast<int>(y * 9 + (x & 1) * 50);
           default: return static_cast<int>((x * x + y * 7) / 3 + c);
         }
       }},
      {"one pixel wide", 1, 30, [&noise](std::uint32_t x, std::uint32_t y, int c) { return y % 3 ? noise(x, y, c) : 9; }},
      {"one row high", 50, 1, [&noise](std::uint32_t x, std::uint32_t y, int c) { return x < 25 ? noise(x, y, c) : int(x); }},
      {"one pixel", 1, 1, [](std::uint32_t, std::uint32_t, int c) { return 200 + c; }},
      // Rows repeating the row above, of colour and of transparent zeros, between rows that do not,
      // and a repeat that differs only in its last byte.
      {"repeated rows", 40, 30,
       [&noise](std::uint32_t x, std::uint32_t y, int c) {
         if (y % 10 < 3) return 0;
         if (y % 10 < 6) return static_cast<int>(200 + c);
         if (y % 10 == 6) return x == 39 && c == 3 ? 201 : 200 + c;
         return noise(x, y, c);
       }},
      // Small images whose data fits windows of every size, up to either side of the largest
      // data that still narrows the window: the stream header must name the same window.
      {"two pixels", 2, 1, noise},
      {"a narrow window", 5, 3, noise},
      {"odd width, small window", 13, 11, [](std::uint32_t x, std::uint32_t y, int c) { return int(x * y) + c; }},
      {"just inside the narrowed sizes", 4095, 1, noise},
      {"just past the narrowed sizes", 1, 3277, [&noise](std::uint32_t x, std::uint32_t y, int c) {
         return y % 5 ? int(y) : noise(x, y, c);
       }},
      {"tall and one pixel wide", 1, 5000, noise},
      {"wide and one row high", 9000, 1, [](std::uint32_t x, std::uint32_t, int c) { return int(x / 7) + c; }},
      // Data that compresses to many chunks' worth, with rows of every kind in one stream.
      {"large mixture", 1001, 677,
       [&noise](std::uint32_t x, std::uint32_t y, int c) {
         if (((x / 97) + (y / 61)) % 3 == 0) return noise(x, y, c);
         if (y % 50 < 25) return static_cast<int>(x * 3 + y + c);
         return static_cast<int>((x / 16) * 40 + c * 9);
       }},
      // Noise whose stream outgrows the room first made for it.
      {"noise past the first room", 700, 500, noise},
  };
  std::set<int> filters_seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pixels;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        for (int channel = 0; channel < 4; ++channel) pixels.push_back(static_cast<char>(c.sample(x, y, channel) & 0xFF));
      }
    }
    const std::string expected = library_search_encoding(c.width, c.height, pixels);
    const auto file = encode_png_rgba8(c.width, c.height, pixels, 1 << 24);
    ASSERT_TRUE(file.has_value()) << file.error().reason;
    EXPECT_TRUE(*file == expected);
    for (int filter : row_filters(expected, c.width, c.height)) filters_seen.insert(filter);
  }
  // Every one of the five filters won some row, so each choice was compared.
  EXPECT_EQ(filters_seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(PngCodec, DecoderRefusesWhatItDoesNotRead) {
  const std::string good = sample_file();
  auto patched = [&](std::size_t at, char value) {
    std::string file = good;
    file[at] = value;
    return file;
  };
  struct Case {
    const char* what;
    std::string file;
    std::uint64_t limit;
    PngErrorKind kind;
  };
  // Header bytes: 16-19 width, 20-23 height, 24 depth, 25 colour type, 28 interlace.
  for (const Case& c : std::initializer_list<Case>{
           {"signature", patched(1, 'Q'), 24, PngErrorKind::Header},
           {"IHDR length 12", patched(11, 12), 24, PngErrorKind::Header},
           {"too short for a header", good.substr(0, 20), 24, PngErrorKind::Header},
           {"colour type 2 (RGB)", patched(25, 2), 24, PngErrorKind::Unsupported},
           {"depth 16", patched(24, 16), 24, PngErrorKind::Unsupported},
           {"interlace 1", patched(28, 1), 24, PngErrorKind::Unsupported},
           {"width 0", patched(19, 0), 24, PngErrorKind::Budget},
           {"pixels over the limit", good, 23, PngErrorKind::Budget},
           // Width 4 in a file of 3-pixel rows: the header checks pass, the library's own
           // checksum and data checks refuse it.
           {"header checksum", patched(19, 4), 32, PngErrorKind::Corrupt},
           {"truncated data", good.substr(0, good.size() - 20), 24, PngErrorKind::Corrupt},
           {"damaged image data", patched(good.size() - 20, static_cast<char>(good[good.size() - 20] ^ 0x5A)), 24,
            PngErrorKind::Corrupt},
       }) {
    const auto image = decode_png_rgba8(c.file, c.limit);
    ASSERT_FALSE(image.has_value()) << c.what;
    EXPECT_EQ(image.error().kind, c.kind) << c.what << ": " << image.error().reason;
  }
}

TEST(PngCodec, EncoderHoldsItsOutputLimitAndInput) {
  const std::string file = sample_file();
  const auto exact = encode_png_rgba8(3, 2, sample_pixels(), file.size());
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(*exact, file);
  const auto short_by_one = encode_png_rgba8(3, 2, sample_pixels(), file.size() - 1);
  ASSERT_FALSE(short_by_one.has_value());
  EXPECT_EQ(short_by_one.error().kind, PngErrorKind::Budget);
  // A limit passed long before the end of the data is refused as well.
  std::string noise(200 * 150 * 4, '\0');
  std::uint32_t seed = 99;
  for (char& byte : noise) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 24);
  }
  const auto halfway = encode_png_rgba8(200, 150, noise, noise.size() / 2);
  ASSERT_FALSE(halfway.has_value());
  EXPECT_EQ(halfway.error().kind, PngErrorKind::Budget);
  const auto wrong_count = encode_png_rgba8(3, 3, sample_pixels(), 1 << 20);
  ASSERT_FALSE(wrong_count.has_value());
  EXPECT_EQ(wrong_count.error().kind, PngErrorKind::Unsupported);
}

TEST(Rgba8PixelDigest, CoversDomainSidesAndPixels) {
  const std::string pixels("\x01\x02\x03\x04\xfa\xfb\xfc\xfd", 8);
  EXPECT_EQ(rgba8_pixel_digest(1, 2, pixels),
            "sha256:027a4529800dc3df2df7054d3010babd4784d0debc6322477176d6b4721de5af");
  // The same bytes as two pixels side by side are another image.
  EXPECT_NE(rgba8_pixel_digest(2, 1, pixels), rgba8_pixel_digest(1, 2, pixels));
}

}  // namespace
}  // namespace norvex::core
