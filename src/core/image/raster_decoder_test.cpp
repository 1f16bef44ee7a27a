#include "core/image/raster_decoder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/image/encoded_raster.hpp"
#include "core/image/image_fixture_test_support.hpp"
#include "core/image/jpeg_decoder.hpp"
#include "core/image/png_codec.hpp"
#include "core/image/rgba8_pixel_digest.hpp"
#include "core/image/rgba8_reduction.hpp"
#include "core/image/svg_rasterizer.hpp"

namespace norvex::core {
namespace {

using testing::bmp_file;
using testing::byte_string;
using testing::le32_bytes;


// R, G, B, A of each pixel, rows top first.
std::string rgba(std::initializer_list<std::array<int, 4>> pixels) {
  std::string out;
  for (const auto& p : pixels) {
    for (const int c : p) out.push_back(static_cast<char>(c));
  }
  return out;
}

constexpr std::array<int, 4> kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0};

// Palette quads B, G, R, 0 of red, green, blue, white.
const std::string kPalette = byte_string({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});

struct BmpCase {
  const char* name;
  std::string file;
  std::uint32_t width, height;
  std::string expected;
};

std::vector<BmpCase> bmp_cases() {
  // The 2 x 2 picture red green over blue white, in every stored form.
  const std::string picture = rgba({kRed, kGreen, kBlue, kWhite});
  return {
      {"24-bit bottom-up", bmp_file(2, 2, 24, 0, "", byte_string({255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0})),
       2, 2, picture},
      {"24-bit top-down", bmp_file(2, -2, 24, 0, "", byte_string({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0})),
       2, 2, picture},
      {"32-bit with all fourth bytes zero is opaque",
       bmp_file(2, 2, 32, 0, "", byte_string({255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0})), 2, 2, picture},
      {"32-bit with alpha keeps it",
       bmp_file(2, 1, 32, 0, "", byte_string({0, 0, 255, 128, 0, 255, 0, 0})), 2, 1, rgba({{255, 0, 0, 128}, {0, 255, 0, 0}})},
      {"8-bit palette", bmp_file(2, 2, 8, 0, kPalette, byte_string({2, 3, 0, 0, 0, 1, 0, 0})), 2, 2, picture},
      {"4-bit palette", bmp_file(2, 2, 4, 0, kPalette, byte_string({0x23, 0, 0, 0, 0x01, 0, 0, 0})), 2, 2, picture},
      {"1-bit palette", bmp_file(2, 1, 1, 0, kPalette.substr(0, 8), byte_string({0x40, 0, 0, 0})), 2, 1, rgba({kRed, kGreen})},
      {"16-bit 5-5-5", bmp_file(2, 1, 16, 0, "", byte_string({0x00, 0x7C, 0x1F, 0x00})), 2, 1, rgba({kRed, kBlue})},
      {"16-bit bit fields 5-6-5",
       bmp_file(2, 1, 16, 3, "", byte_string({0xE0, 0x07, 0xFF, 0xFF}), le32_bytes(0xF800) + le32_bytes(0x07E0) + le32_bytes(0x001F)),
       2, 1, rgba({kGreen, kWhite})},
      {"32-bit bit fields", bmp_file(1, 1, 32, 3, "", byte_string({0x00, 0x00, 0xFF, 0x00}),
                                     le32_bytes(0x00FF0000) + le32_bytes(0x0000FF00) + le32_bytes(0x000000FF)),
       1, 1, rgba({kRed})},
      // A run of three blue pixels in a row two wide: the third is dropped, not carried into the
      // row above, which no run reaches and so stays clear.
      {"8-bit runs clipped at the row's end", bmp_file(2, 2, 8, 1, kPalette, byte_string({3, 2, 0, 1})), 2, 2,
       rgba({kClear, kClear, kBlue, kBlue})},
      {"8-bit runs, absolute run and a delta off the picture",
       bmp_file(2, 2, 8, 1, kPalette, byte_string({0, 3, 2, 3, 1, 0, 0, 0, 1, 1, 0, 2, 200, 0, 1, 3, 0, 1})), 2, 2,
       rgba({kGreen, kClear, kBlue, kWhite})},
      {"4-bit runs", bmp_file(2, 1, 4, 2, kPalette, byte_string({2, 0x12, 0, 1})), 2, 1, rgba({kGreen, kBlue})},
  };
}

TEST(BmpDecoder, EveryStoredFormGivesThePicture) {
  for (const BmpCase& c : bmp_cases()) {
    SCOPED_TRACE(c.name);
    const auto size = probe_raster_size(c.file);
    ASSERT_TRUE(size.has_value()) << size.error();
    EXPECT_EQ(*size, (RasterSize{c.width, c.height}));
    const auto image = decode_raster_rgba8(c.file, 1 << 20);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->pixels, c.expected);
  }
}

TEST(BmpDecoder, RefusesFormsItDoesNotRead) {
  const struct {
    const char* name;
    std::string file;
    std::string reason;
  } cases[] = {
      {"embedded JPEG compression", bmp_file(1, 1, 24, 4, "", byte_string({0, 0, 0, 0})),
       "BMP compression or bit depth unsupported"},
      {"2 bits per pixel", bmp_file(1, 1, 2, 0, kPalette, byte_string({0, 0, 0, 0})), "BMP compression or bit depth unsupported"},
      {"pixel rows cut short", bmp_file(2, 2, 24, 0, "", byte_string({1, 2, 3})), "BMP pixel data truncated"},
      {"zero height", bmp_file(1, 0, 24, 0, "", byte_string({0, 0, 0, 0})), "BMP dimensions invalid"},
      {"runs stored top-down", bmp_file(1, -1, 8, 1, kPalette, byte_string({0, 1})), "BMP run-length picture stored top-down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decode_raster_rgba8(c.file, 1 << 20);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error(), c.reason);
  }
}

TEST(RasterDecoder, PixelsOverTheByteLimitAreRefusedBeforeDecoding) {
  const std::string file = bmp_file(2, 2, 24, 0, "", std::string(16, '\0'));
  EXPECT_TRUE(decode_raster_rgba8(file, 16).has_value());
  EXPECT_FALSE(decode_raster_rgba8(file, 15).has_value());
  EXPECT_FALSE(detect_raster_format("RIFF....WEBP").has_value());
}

struct PngCase {
  const char* name;
  std::string file;
  std::string expected;
};

std::vector<PngCase> png_cases() {
  return {
      {"palette with a transparent entry",
       testing::png_file(2, 1, 3, 8, byte_string({0, 1}), byte_string({255, 0, 0, 0, 0, 255}), byte_string({255, 0})),
       rgba({kRed, {0, 0, 255, 0}})},
      {"grey", testing::png_file(2, 1, 0, 8, byte_string({0, 255})), rgba({{0, 0, 0, 255}, kWhite})},
      {"grey 16-bit", testing::png_file(1, 1, 0, 16, byte_string({0x80, 0x00})), rgba({{128, 128, 128, 255}})},
      {"RGB interlaced", testing::png_file(2, 2, 2, 8, byte_string({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}), "", "", true),
       rgba({kRed, kGreen, kBlue, kWhite})},
  };
}

TEST(PngDecoder, PaletteGreyAndInterlacedFilesExpandToRgba) {
  for (const auto& c : png_cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    const auto image = decode_raster_rgba8(c.file, 1 << 20);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->pixels, c.expected);
  }
}

// The colour distance of a lossy pixel from what was stored.
int distance(std::string_view pixels, std::size_t at, std::array<int, 3> colour) {
  int d = 0;
  for (std::size_t i = 0; i < 3; ++i) d = std::max(d, std::abs(static_cast<unsigned char>(pixels[at + i]) - colour[i]));
  return d;
}

TEST(JpegDecoder, BaselineAndProgressiveFilesDecodeOpaque) {
  // 16 x 8: the left half red, the right half blue.
  std::string rgb;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) rgb += x < 8 ? byte_string({255, 0, 0}) : byte_string({0, 0, 255});
  }
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::string file = testing::jpeg_file(16, 8, rgb, progressive);
    EXPECT_EQ(probe_raster_size(file), (RasterSize{16, 8}));
    const auto image = decode_raster_rgba8(file, 1 << 20);
    ASSERT_TRUE(image.has_value()) << image.error();
    ASSERT_EQ(image->pixels.size(), 16u * 8 * 4);
    EXPECT_LE(distance(image->pixels, (3 * 16 + 1) * 4, {255, 0, 0}), 8);
    EXPECT_LE(distance(image->pixels, (3 * 16 + 14) * 4, {0, 0, 255}), 8);
    EXPECT_EQ(static_cast<unsigned char>(image->pixels[3]), 255);
  }
}

TEST(JpegDecoder, EndlessProgressiveScansAreStopped) {
  std::string rgb(8 * 8 * 3, '\x40');
  const std::string file = testing::jpeg_file(8, 8, rgb, true);
  // Repeat the last scan (its SOS segment and data, up to EOI) past the scan limit: the library
  // only warns about such a progression, so without the stop it would read every one.
  const std::size_t last_scan = file.rfind("\xFF\xDA");
  ASSERT_NE(last_scan, std::string::npos);
  const std::string scan = file.substr(last_scan, file.size() - 2 - last_scan);
  std::string endless = file.substr(0, file.size() - 2);
  for (int i = 0; i < kJpegScanLimit + 5; ++i) endless += scan;
  endless += "\xFF\xD9";
  const auto image = decode_raster_rgba8(endless, 1 << 20);
  ASSERT_FALSE(image.has_value());
  EXPECT_EQ(image.error(), "JPEG progressive scan limit exceeded");
  EXPECT_TRUE(decode_raster_rgba8(file, 1 << 20).has_value());
}

TEST(GifDecoder, OnlyTheFirstFrameIsDrawnWithItsTransparency) {
  const std::string colours = byte_string({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  testing::GifFrame first{1, 0, 2, 1, {0, 3}, 3};
  testing::GifFrame second{0, 0, 3, 2, {1, 1, 1, 1, 1, 1}, -1};
  const std::string file = testing::gif_file(3, 2, colours, {first, second});
  EXPECT_EQ(probe_raster_size(file), (RasterSize{3, 2}));
  const auto image = decode_raster_rgba8(file, 1 << 20);
  ASSERT_TRUE(image.has_value()) << image.error();
  // The frame at (1, 0): red, then its transparent index; the screen around it stays clear, and
  // the green second frame is never read.
  EXPECT_EQ(image->pixels, rgba({kClear, kRed, kClear, kClear, kClear, kClear}));
}

// The GIF of the first frame at (1, 0) on a 3 x 2 screen.
std::string framed_gif() {
  const std::string colours = byte_string({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  return testing::gif_file(3, 2, colours, {testing::GifFrame{1, 0, 2, 1, {0, 3}, 3}});
}

// The row road of every decoder gives what the whole decode gives, averaged down: every stored
// form of a bitmap (bottom-up, top-down, runs that skip rows), the PNG forms read in rows and a
// GIF frame placed on its screen, each at its own size and reduced to one pixel.
TEST(RasterDecoder, AReducedDecodeIsTheWholePictureAveragedDown) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const BmpCase& c : bmp_cases()) files.emplace_back(c.name, c.file);
  for (const PngCase& c : png_cases()) {
    if (std::string_view(c.name).find("interlaced") == std::string_view::npos) files.emplace_back(c.name, c.file);
  }
  files.emplace_back("GIF frame on its screen", framed_gif());
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    const auto whole = decode_raster_rgba8(file, 1 << 20);
    ASSERT_TRUE(whole.has_value()) << whole.error();
    for (const RasterSize size : {RasterSize{whole->width, whole->height}, RasterSize{1, 1}}) {
      const auto expected = reduce_rgba8(*whole, size);
      ASSERT_TRUE(expected.has_value()) << expected.error();
      const auto reduced = decode_raster_reduced(file, size);
      ASSERT_TRUE(reduced.has_value()) << reduced.error();
      EXPECT_EQ(reduced->pixels, expected->pixels) << size.width << " x " << size.height;
    }
  }
}

// A JPEG is decoded at the library's smallest scale that covers the size, then averaged to it.
TEST(RasterDecoder, AReducedJpegKeepsItsColours) {
  std::string rgb;  // 64 x 32: the left half red, the right half blue
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) rgb += x < 32 ? byte_string({255, 0, 0}) : byte_string({0, 0, 255});
  }
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const auto reduced = decode_raster_reduced(testing::jpeg_file(64, 32, rgb, progressive), {6, 3});
    ASSERT_TRUE(reduced.has_value()) << reduced.error();
    ASSERT_EQ(reduced->pixels.size(), 6u * 3 * 4);
    EXPECT_LE(distance(reduced->pixels, (1 * 6 + 0) * 4, {255, 0, 0}), 8);
    EXPECT_LE(distance(reduced->pixels, (1 * 6 + 5) * 4, {0, 0, 255}), 8);
    EXPECT_EQ(static_cast<unsigned char>(reduced->pixels[3]), 255);
  }
}

// Rows that come in passes cannot be averaged as they come; nor is a picture made larger.
TEST(RasterDecoder, APictureThatCannotBeReducedInRowsIsRefused) {
  const std::string interlaced =
      testing::png_file(2, 2, 2, 8, byte_string({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}), "", "", true);
  const auto passes = decode_raster_reduced(interlaced, {1, 1});
  ASSERT_FALSE(passes.has_value());
  EXPECT_EQ(passes.error(), "PNG interlaced picture cannot be read in row order");
  const auto larger = decode_raster_reduced(framed_gif(), {4, 2});
  ASSERT_FALSE(larger.has_value());
  EXPECT_EQ(larger.error(), "GIF picture is smaller than its reduced size");
}

// The row road to a pixel identity and a PNG gives what the whole picture gives, or no answer at
// all where the rows do not come top first once each (runs, bottom first; interlacing, in
// passes) or a limit is passed, so that the caller takes the whole picture's road.
TEST(RasterDecoder, APictureEncodedInRowsIsTheWholePictureEncoded) {
  struct Case {
    std::string name;
    std::string file;
    bool in_rows;
  };
  std::vector<Case> cases;
  for (const BmpCase& c : bmp_cases()) {
    cases.push_back({c.name, c.file, std::string_view(c.name).find("runs") == std::string_view::npos});
  }
  for (const PngCase& c : png_cases()) {
    cases.push_back({c.name, c.file, std::string_view(c.name).find("interlaced") == std::string_view::npos});
  }
  cases.push_back({"plain RGBA PNG", testing::png_file(2, 2, 6, 8, rgba({kRed, kClear, {1, 2, 3, 4}, kWhite})), true});
  cases.push_back({"grey PNG wider than a vector", testing::halves_png(67, 3), true});
  cases.push_back({"JPEG", testing::jpeg_file(9, 3, std::string(9 * 3 * 3, '\x70')), true});
  cases.push_back({"GIF frame ending above the screen's foot", framed_gif(), true});
  // The row above a frame inside its screen is never handed over, and the frame's transparent
  // pixel at the foot is left alone: both stay clear.
  const std::string colours = byte_string({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  cases.push_back({"GIF frame inside its screen",
                   testing::gif_file(3, 4, colours, {testing::GifFrame{1, 1, 2, 3, {0, 1, 1, 0, 2, 0}, 2}}), true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto whole = decode_raster_rgba8(c.file, 1 << 20);
    ASSERT_TRUE(whole.has_value()) << whole.error();
    const auto encoded = encode_raster_rows(c.file, 1 << 20, 1 << 20);
    ASSERT_EQ(encoded.has_value(), c.in_rows) << (encoded ? "" : encoded.error());
    if (!encoded) continue;
    EXPECT_EQ(encoded->width, whole->width);
    EXPECT_EQ(encoded->height, whole->height);
    EXPECT_EQ(encoded->id, rgba8_pixel_digest(whole->width, whole->height, whole->pixels));
    const auto png = encode_png_rgba8(whole->width, whole->height, whole->pixels, 1 << 20);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(encoded->png, *png);
  }

  // The limits of the whole road hold here too: the decoded bytes, and the file's.
  const std::string file = testing::png_file(2, 2, 6, 8, rgba({kRed, kGreen, kBlue, kWhite}));
  EXPECT_FALSE(encode_raster_rows(file, 15, 1 << 20).has_value());
  const auto png = encode_raster_rows(file, 16, 1 << 20);
  ASSERT_TRUE(png.has_value());
  EXPECT_FALSE(encode_raster_rows(file, 16, png->png.size() - 1).has_value());
  EXPECT_TRUE(encode_raster_rows(file, 16, png->png.size()).has_value());
  // A file cut short is refused as the whole road refuses it.
  const std::string cut = file.substr(0, file.size() - 20);
  EXPECT_FALSE(decode_raster_rgba8(cut, 1 << 20).has_value());
  EXPECT_FALSE(encode_raster_rows(cut, 1 << 20, 1 << 20).has_value());
}

// Rows taken where the decoder holds them are encoded as rows written into the target are; a
// decoder that returns before the last row leaves no row above for those it left out, and the
// road gives no answer rather than reading memory the decoder no longer holds.
TEST(EncodedRasterTarget, TakesRowsWhereTheDecoderHoldsThem) {
  const std::string pixels = rgba({kRed, kClear, kWhite, {1, 2, 3, 4}, kGreen, kBlue});
  const auto* bytes = reinterpret_cast<const unsigned char*>(pixels.data());
  const auto png = encode_png_rgba8(2, 3, pixels, 1 << 20);
  ASSERT_TRUE(png.has_value());

  EncodedRasterTarget mixed(1 << 20, 1 << 20, false);
  ASSERT_TRUE(mixed.begin("PNG", 2, 3).has_value());
  mixed.put_row(0, bytes, 8);
  std::memcpy(mixed.row(1), bytes + 8, 8);
  mixed.row_done(1);
  mixed.put_row(2, bytes + 16, 8);
  const auto encoded = std::move(mixed).finish();
  ASSERT_TRUE(encoded.has_value()) << encoded.error();
  EXPECT_EQ(encoded->id, rgba8_pixel_digest(2, 3, pixels));
  EXPECT_EQ(encoded->png, *png);

  EncodedRasterTarget short_of_rows(1 << 20, 1 << 20, false);
  ASSERT_TRUE(short_of_rows.begin("PNG", 2, 3).has_value());
  short_of_rows.put_row(0, bytes, 8);
  EXPECT_FALSE(std::move(short_of_rows).finish().has_value());
}

TEST(SvgRasterizer, RendersAtTheCanvasScaleWithStraightAlpha) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 2'>"
      "<rect x='0' y='0' width='2' height='2' fill='#ff0000'/>"
      "<rect x='2' y='0' width='2' height='2' fill='#0000ff' fill-opacity='0.5'/></svg>";
  auto parsed = ParsedSvg::parse(svg);
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(parsed->width(), 4.0F);
  EXPECT_EQ(parsed->height(), 2.0F);
  const auto image = parsed->render(8, 4);
  ASSERT_TRUE(image.has_value()) << image.error();
  ASSERT_EQ(image->pixels.size(), 8u * 4 * 4);
  EXPECT_EQ(image->pixels.substr((1 * 8 + 1) * 4, 4), rgba({kRed}));
  // Half-covered blue comes back as full blue at half alpha, not darkened.
  const std::string right = image->pixels.substr((1 * 8 + 6) * 4, 4);
  EXPECT_EQ(static_cast<unsigned char>(right[2]), 255);
  EXPECT_NEAR(static_cast<unsigned char>(right[3]), 128, 1);
  EXPECT_FALSE(ParsedSvg::parse("<svg").has_value());
}

TEST(SvgRasterizer, UnpremultiplyingFollowsTheRoundingRule) {
  const auto word = [](std::uint32_t argb) {
    std::string out(4, '\0');
    std::memcpy(out.data(), &argb, 4);
    return out;
  };
  const struct {
    std::uint32_t argb;
    std::array<int, 4> expected;
  } cases[] = {
      {0xFF102030, {0x10, 0x20, 0x30, 255}},  // opaque: unchanged
      {0x00102030, {0, 0, 0, 0}},             // clear: all zero
      {0x80400000, {128, 0, 0, 128}},         // 64 / (128 / 255) + 0.5 = 128.0
      {0x01010000, {255, 0, 0, 1}},           // clamped at 255
  };
  for (const auto& c : cases) {
    std::string pixels = word(c.argb);
    unpremultiply_argb32(pixels);
    EXPECT_EQ(pixels, rgba({c.expected})) << std::hex << c.argb;
  }
}

}  // namespace
}  // namespace norvex::core
