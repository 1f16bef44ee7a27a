#include "core/image/png_codec.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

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
