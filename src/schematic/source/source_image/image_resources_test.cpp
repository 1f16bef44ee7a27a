#include "schematic/source/source_image/image_resources.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "core/base64.hpp"
#include "core/image/image_fixture_test_support.hpp"
#include "core/image/png_codec.hpp"
#include "core/image/rgba8_pixel_digest.hpp"
#include "core/sha256.hpp"
#include "schematic/source/source_image/image_resource_cache.hpp"

namespace norvex::schematic {
namespace {

using core::testing::bmp_file;


// A 1 x 1 PNG of one RGB colour, stored as an RGB file (not the RGBA form it is written as).
std::string png_pixel(int r, int g, int b) { return core::testing::png_file(1, 1, 2, 8, core::testing::byte_string({r, g, b})); }
// The same pixel as a 24-bit bitmap.
std::string bmp_pixel(int r, int g, int b) { return bmp_file(1, 1, 24, 0, "", core::testing::byte_string({b, g, r, 0})); }

// An embedded payload with a bitmap preview ahead of the class name and the native picture.
std::string wrapped(const std::string& preview, std::string_view class_name, const std::string& native) {
  return preview + static_cast<char>(class_name.size()) + std::string(class_name) + native;
}

TEST(ImageResources, PixelIdsNameThePixelsAlone) {
  ImageResourceRegistry registry;
  auto black = registry.register_rgba8_image(1, 1, core::testing::byte_string({0, 0, 0, 255}));
  auto clear = registry.register_rgba8_image(1, 1, core::testing::byte_string({0, 0, 0, 0}));
  ASSERT_TRUE(black && clear);
  EXPECT_EQ(black->id, "sha256:cb0f0cff3f9a9ed25e536a83af8cfc7093d7fd39ee66d0565c20719482752036");
  EXPECT_EQ(clear->id, "sha256:b25c710db8386d94d630583cda9134dfcbadb3cf272bdf271a2fbeae91e231dc");
  EXPECT_EQ(registry.resource_count(), 2u);
  EXPECT_EQ(registry.decoded_total(), 8u);

  const auto resources = registry.drain_resources();
  ASSERT_EQ(resources.size(), 2u);
  // Ascending id order, and each resource's PNG names its own bytes.
  EXPECT_LT(resources[0].id, resources[1].id);
  EXPECT_EQ(resources[0].uses, std::vector{paint_ir::PaintResourceUse::Image});
  EXPECT_EQ(resources[0].decoded_rgba_bytes, 4);
  EXPECT_EQ(resources[0].data_base64.size() % 4, 0u);
  EXPECT_EQ(registry.resource_count(), 0u);
}

TEST(ImageResources, TheSamePixelsFromBitmapAndPngAreOneResource) {
  ImageResourceRegistry registry;
  auto from_bmp = registry.decode_embedded_image(bmp_pixel(10, 20, 30));
  ASSERT_TRUE(from_bmp) << from_bmp.error().message;
  const std::uint64_t encoded = registry.encoded_total();
  auto from_png = registry.decode_embedded_image(png_pixel(10, 20, 30));
  ASSERT_TRUE(from_png) << from_png.error().message;
  EXPECT_EQ(from_bmp->id, from_png->id);
  EXPECT_EQ(from_bmp->id, core::rgba8_pixel_digest(1, 1, core::testing::byte_string({10, 20, 30, 255})));
  EXPECT_EQ(registry.resource_count(), 1u);
  EXPECT_EQ(registry.encoded_total(), encoded);
  EXPECT_EQ(registry.decoded_total(), 4u);
}

TEST(ImageResources, SizesOutsideTheLimitsAreRefusedBeforeAnyPixelIsTaken) {
  const struct {
    std::uint32_t width, height;
    ImageFailureKind kind;
    std::string_view message;
  } cases[] = {
      {16384, 2049, ImageFailureKind::Limit, "Paint IR image resource budget exceeded"},
      {16385, 1, ImageFailureKind::InvalidSource, "invalid Paint IR image dimensions"},
      {0, 5, ImageFailureKind::InvalidSource, "invalid Paint IR image dimensions"},
  };
  for (const auto& c : cases) {
    ImageResourceRegistry registry;
    auto r = registry.register_rgba8_image(c.width, c.height, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind);
    EXPECT_EQ(r.error().message, c.message);
  }
  ImageResourceRegistry registry;
  auto short_pixels = registry.register_rgba8_image(2, 1, core::testing::byte_string({0, 0, 0, 0}));
  ASSERT_FALSE(short_pixels);
  EXPECT_EQ(short_pixels.error().message, "decoded image RGBA length differs");
  EXPECT_EQ(registry.resource_count(), 0u);
}

// A picture over the page's budget (more decoded bytes than a page holds, or more pixels on a
// side than a resource has) is reduced to the largest size of its shape that fits, and says the
// size it came from; one that cannot be read in rows is refused as it was at its own size.
TEST(ImageResources, APictureOverThePageBudgetIsReducedToFit) {
  const struct {
    const char* name;
    std::string file;
    std::uint32_t source_width, source_height;
    std::uint32_t width, height;  // zero: refused
    std::string_view refusal;
  } cases[] = {
      {"more decoded bytes than a page holds", core::testing::halves_png(6000, 6000), 6000, 6000, 5792, 5792, ""},
      {"wider than a resource", core::testing::halves_png(20000, 3), 20000, 3, 16384, 2, ""},
      {"interlaced", core::testing::halves_png(20000, 3, true), 20000, 3, 0, 0, "invalid Paint IR image dimensions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    ImageResourceRegistry registry;
    const auto ref = registry.decode_embedded_image(c.file);
    if (c.width == 0) {
      ASSERT_FALSE(ref.has_value());
      EXPECT_EQ(ref.error().message, c.refusal);
      EXPECT_EQ(registry.resource_count(), 0u);
      continue;
    }
    ASSERT_TRUE(ref.has_value()) << ref.error().message;
    EXPECT_EQ(ref->width, c.width);
    EXPECT_EQ(ref->height, c.height);
    EXPECT_EQ(ref->source_width, c.source_width);
    EXPECT_EQ(ref->source_height, c.source_height);
    // The reduced pixels are what the page counts, and the resource's PNG holds them.
    EXPECT_EQ(registry.decoded_total(), std::uint64_t{c.width} * c.height * 4);
    EXPECT_LE(registry.decoded_total(), kImageDecodedByteLimit);
    const auto resources = registry.drain_resources();
    ASSERT_EQ(resources.size(), 1u);
    const auto png = core::decode_base64_canonical(resources.front().data_base64);
    ASSERT_TRUE(png.has_value());
    const auto pixels = core::decode_png_rgba8(*png, kImageDecodedByteLimit);
    ASSERT_TRUE(pixels.has_value()) << pixels.error().reason;
    EXPECT_EQ(resources.front().id, core::rgba8_pixel_digest(c.width, c.height, pixels->pixels));
    // Still black on the left and white on the right.
    EXPECT_EQ(pixels->pixels.substr(0, 4), core::testing::byte_string({0, 0, 0, 255}));
    EXPECT_EQ(pixels->pixels.substr((c.width - 1) * 4, 4), core::testing::byte_string({255, 255, 255, 255}));
  }
}

// Noise that no PNG compresses: each pixel a step of a fixed sequence.
core::Rgba8Image noise(std::uint32_t width, std::uint32_t height) {
  core::Rgba8Image image{width, height, std::string(std::size_t{width} * height * 4, '\0')};
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    state = state * 1103515245u + 12345u;
    image.pixels[i] = static_cast<char>(i % 4 == 3 ? 255 : state >> 24);
  }
  return image;
}

TEST(ImageResources, APngOverTheEncodedBytesLeftIsMadeFromFewerPixels) {
  const auto whole = normalize_rgba8_image_within_budget(noise(64, 64), kImageEncodedByteLimit, kImageDecodedByteLimit);
  ASSERT_TRUE(whole.has_value()) << whole.error().message;
  EXPECT_EQ(whole->width_px, 64u);
  // Room for a quarter of the PNG: the picture halves its pixels until one fits.
  const std::uint64_t room = whole->encoded_bytes / 4;
  const auto fitted = normalize_rgba8_image_within_budget(noise(64, 64), room, kImageDecodedByteLimit);
  ASSERT_TRUE(fitted.has_value()) << fitted.error().message;
  EXPECT_LT(fitted->width_px, 64u);
  EXPECT_LE(fitted->encoded_bytes, room);
  EXPECT_EQ(fitted->decoded_rgba_bytes, fitted->width_px * fitted->height_px * 4);
  // Where not even one pixel's PNG fits, the budget refuses it.
  const auto none = normalize_rgba8_image_within_budget(noise(64, 64), 10, kImageDecodedByteLimit);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().message, "image exceeds remaining Paint IR encoded resource budget");
}

TEST(ImageResources, TheThousandTwentyFifthSourceIsRefusedButRepeatsComeFromTheCache) {
  ImageResourceRegistry registry;
  for (int i = 0; i < 1024; ++i) {
    ASSERT_TRUE(registry.decode_embedded_image(png_pixel(i % 256, i / 256, 7))) << i;
  }
  EXPECT_EQ(registry.resource_count(), 1024u);
  auto over = registry.decode_embedded_image(png_pixel(1, 1, 1));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, ImageFailureKind::Limit);
  EXPECT_EQ(over.error().message, "Paint IR image resource count exceeded");
  EXPECT_TRUE(registry.decode_embedded_image(png_pixel(0, 0, 7)));
  EXPECT_FALSE(registry.register_rgba8_image(1, 1, core::testing::byte_string({9, 9, 9, 9})));
  EXPECT_EQ(registry.resource_count(), 1024u);
}

TEST(ImageResources, ABitmapPreviewOfTheSameSizeStandsInForItsJpeg) {
  const std::string jpeg_2x1 = core::testing::jpeg_file(2, 1, core::testing::byte_string({0, 0, 255, 0, 0, 255}));
  const std::string preview_2x1 = bmp_file(2, 1, 24, 0, "", core::testing::byte_string({0, 255, 0, 0, 255, 0, 0, 0}));
  const std::string preview_1x1 = bmp_pixel(0, 255, 0);
  const std::string green_2x1 = core::rgba8_pixel_digest(2, 1, core::testing::byte_string({0, 255, 0, 255, 0, 255, 0, 255}));

  ImageResourceRegistry registry;
  auto same = registry.decode_embedded_image(wrapped(preview_2x1, "TJPEGImage", jpeg_2x1));
  ASSERT_TRUE(same) << same.error().message;
  EXPECT_EQ(same->id, green_2x1);

  auto other = registry.decode_embedded_image(wrapped(preview_1x1, "TJPEGImage", jpeg_2x1));
  ASSERT_TRUE(other) << other.error().message;
  EXPECT_EQ(other->width, 2u);
  EXPECT_NE(other->id, green_2x1);  // the JPEG's own blue pixels

  // Neither a preview cut short nor a broken JPEG can be sized: alike, so the preview is chosen.
  const std::string broken_jpeg("\xFF\xD8\xFF\x00\xFF\xD9", 6);
  const std::string whole = std::string("BM\x0A\0\0\0", 6) + "1234" + broken_jpeg;
  sch::DecodedImagePayload split;
  split.payload = whole;
  split.image = std::string_view(whole).substr(10);
  split.payload_format = sch::ImageFormat::Bmp;
  split.image_format = sch::ImageFormat::Jpeg;
  const auto neither = pick_preview_source(split);
  ASSERT_TRUE(neither.has_value());
  EXPECT_EQ(*neither, std::string_view(whole).substr(0, 10));
  // A preview that states more bytes than the payload holds.
  const std::string overlong = std::string("BM\xFF\0\0\0", 6) + "1234" + broken_jpeg;
  split.payload = overlong;
  split.image = std::string_view(overlong).substr(10);
  const auto refused = pick_preview_source(split);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "invalid image preview length");
}

TEST(ImageResources, SvgPicturesRasteriseAtTheirWholeDocumentSize) {
  const struct {
    const char* svg;
    std::uint32_t width, height;
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='10.9' height='3'><rect width='5' height='3'/></svg>", 10, 3},
      {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 0.5 4'><rect width='1' height='1'/></svg>", 1, 4},
  };
  for (const auto& c : cases) {
    ImageResourceRegistry registry;
    auto r = registry.decode_embedded_image(c.svg);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->height, c.height);
  }
  ImageResourceRegistry registry;
  auto active = registry.decode_embedded_image("<svg xmlns='http://www.w3.org/2000/svg'><script/></svg>");
  ASSERT_FALSE(active);
  EXPECT_EQ(active.error().kind, ImageFailureKind::InvalidSource);
  EXPECT_EQ(active.error().message, "SVG resource contains active content");
}

TEST(ImageResources, FailuresLeaveTheRegistryAsItWas) {
  ImageResourceRegistry registry;
  ASSERT_TRUE(registry.decode_embedded_image(png_pixel(1, 2, 3)));
  const std::string broken = bmp_file(2, 2, 24, 0, "", core::testing::byte_string({1, 2, 3}));
  auto r = registry.decode_embedded_image(broken);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ImageFailureKind::InvalidSource);
  EXPECT_TRUE(r.error().message.starts_with("invalid embedded image payload: ")) << r.error().message;
  // A bitmap form the decoder does not read is sized, then refused by the decoder.
  const auto unread = registry.decode_embedded_image(bmp_file(1, 1, 24, 4, "", core::testing::byte_string({0, 0, 0, 0})));
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error().kind, ImageFailureKind::Backend);
  EXPECT_EQ(unread.error().message, "image decode failed: BMP compression or bit depth unsupported");
  EXPECT_EQ(registry.resource_count(), 1u);
  EXPECT_EQ(registry.decoded_total(), 4u);
  const auto error = image_failure_error(ImageFailure::limit("Paint IR image resource count exceeded"));
  EXPECT_EQ(std::get<SourceRenderError::Limit>(error.kind).reason, "Paint IR image resource count exceeded");
}

}  // namespace
}  // namespace norvex::schematic

namespace norvex::schematic {
namespace {

// Every field of a page's resources, for comparing two pages.
std::vector<std::string> resource_fields(std::vector<paint_ir::PaintResource> resources) {
  std::vector<std::string> fields;
  for (const auto& r : resources) {
    fields.push_back(r.id + " " + r.encoded_sha256 + " " + r.data_base64 + " " + std::to_string(r.width_px) + "x" +
                     std::to_string(r.height_px) + " " + std::to_string(r.encoded_bytes) + " " +
                     std::to_string(r.decoded_rgba_bytes));
  }
  return fields;
}

TEST(ImageResourceCache, APictureOnALaterPageIsTheResourceTheFirstPageMade) {
  const std::string picture = png_pixel(10, 20, 30);
  ImageResourceRegistry alone;
  ASSERT_TRUE(alone.decode_embedded_image(picture));
  const auto expected = resource_fields(alone.drain_resources());

  ImageResourceCache run;
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    ImageResourceRegistry registry(&run);
    auto ref = registry.decode_embedded_image(picture);
    ASSERT_TRUE(ref) << ref.error().message;
    EXPECT_EQ(registry.encoded_total(), registry.resources().begin()->second.encoded_bytes);
    EXPECT_EQ(registry.decoded_total(), 4u);
    const auto resources = registry.drain_resources();
    EXPECT_TRUE(run.encoded_from(resources.front().id, resources.front().encoded_sha256));
    EXPECT_EQ(resource_fields(resources), expected);
  }
}

// A payload a sheet's row shares is named as its bytes are, however often it is named, and a
// payload made where one let go stood is named as its own bytes are.
TEST(ImageResourceCache, ASharedPayloadIsNamedAsItsBytesAre) {
  const std::string jpeg_2x1 = core::testing::jpeg_file(2, 1, core::testing::byte_string({0, 0, 255, 0, 0, 255}));
  const std::string preview_2x1 = bmp_file(2, 1, 24, 0, "", core::testing::byte_string({0, 255, 0, 0, 255, 0, 0, 0}));
  const std::string payloads[] = {
      png_pixel(10, 20, 30),
      png_pixel(10, 20, 31),
      bmp_pixel(1, 2, 3),
      wrapped(preview_2x1, "TJPEGImage", jpeg_2x1),  // named by its preview
      wrapped(bmp_pixel(0, 255, 0), "TJPEGImage", jpeg_2x1),  // named by its JPEG
      "not a picture",
  };
  ImageResourceCache run;
  for (int round = 0; round < 40; ++round) {
    const std::string& bytes = payloads[round % std::size(payloads)];
    SCOPED_TRACE(round);
    const auto alone = embedded_image_source(bytes);
    ASSERT_TRUE(alone) << alone.error().message;
    // Made afresh each round: most take the place of one let go in the round before.
    const auto shared = std::make_shared<const std::string>(bytes);
    for (int again = 0; again < 2; ++again) {
      const auto named = embedded_image_source(shared, &run);
      ASSERT_TRUE(named) << named.error().message;
      EXPECT_EQ(named->sha256, alone->sha256);
      EXPECT_EQ(named->source, std::string_view(*shared).substr(alone->source.data() - bytes.data(), alone->source.size()));
    }
  }
  // A page's registry takes the shared payload's picture as it takes the same bytes given whole.
  const auto shared = std::make_shared<const std::string>(payloads[0]);
  ImageResourceRegistry registry(&run);
  auto ref = registry.decode_embedded_image(shared);
  ASSERT_TRUE(ref) << ref.error().message;
  ImageResourceRegistry alone;
  auto expected = alone.decode_embedded_image(payloads[0]);
  ASSERT_TRUE(expected) << expected.error().message;
  EXPECT_EQ(ref->id, expected->id);
  EXPECT_EQ(resource_fields(registry.drain_resources()), resource_fields(alone.drain_resources()));
}

// The run knows a resource as its own only with the very data, digest, id and sizes it made.
TEST(ImageResourceCache, KnowsAResourceAsMadeHereOnlyAsItMadeIt) {
  ImageResourceCache run;
  ImageResourceRegistry registry(&run);
  ASSERT_TRUE(registry.decode_embedded_image(png_pixel(10, 20, 30)));
  const auto resources = registry.drain_resources();
  ASSERT_EQ(resources.size(), 1u);
  const paint_ir::PaintResource& made = resources.front();
  const auto known = [&](const paint_ir::PaintResource& r) {
    return run.made_here(r.id, r.encoded_sha256, r.data_base64, static_cast<std::uint64_t>(r.encoded_bytes),
                         static_cast<std::uint64_t>(r.width_px), static_cast<std::uint64_t>(r.height_px));
  };
  EXPECT_TRUE(known(made));
  const std::vector<std::pair<const char*, std::function<void(paint_ir::PaintResource&)>>> changes{
      {"one byte of data", [](paint_ir::PaintResource& r) { r.data_base64[r.data_base64.size() / 2] ^= 1; }},
      {"data cut short", [](paint_ir::PaintResource& r) { r.data_base64.resize(r.data_base64.size() - 4); }},
      {"another digest", [](paint_ir::PaintResource& r) { r.encoded_sha256[0] ^= 1; }},
      {"another id", [](paint_ir::PaintResource& r) { r.id.back() ^= 1; }},
      {"another encoded size", [](paint_ir::PaintResource& r) { ++r.encoded_bytes; }},
      {"another width", [](paint_ir::PaintResource& r) { ++r.width_px; }},
      {"another height", [](paint_ir::PaintResource& r) { ++r.height_px; }},
  };
  for (const auto& [name, change] : changes) {
    paint_ir::PaintResource changed = made;
    change(changed);
    EXPECT_FALSE(known(changed)) << name;
  }
  // Nor does a run that made nothing, though another made the same resource.
  const ImageResourceCache other;
  EXPECT_FALSE(other.made_here(made.id, made.encoded_sha256, made.data_base64,
                               static_cast<std::uint64_t>(made.encoded_bytes), static_cast<std::uint64_t>(made.width_px),
                               static_cast<std::uint64_t>(made.height_px)));
}

// What a later page takes from the run is held to that page's budgets as a fresh decode would
// be, and is taken only where the picture's stated size is the size it decoded to.
TEST(ImageResourceCache, ALaterPageKeepsItsOwnBudgetsAndTheStatedSize) {
  const std::string picture = png_pixel(1, 2, 3);
  const std::string source_sha256 = core::sha256_hex(picture);
  struct Case {
    const char* name;
    std::uint64_t decoded_bytes, encoded_bytes;
    std::string outcome;  // the id taken, or the failure
  };
  const std::vector<Case> cases = {
      {"taken as remembered", 4, 100, "sha256:remembered"},
      // A fresh decode reduces the picture to what this page has room for.
      {"over the encoded budget: decoded again", 4, kImageEncodedByteLimit + 1,
       core::rgba8_pixel_digest(1, 1, core::testing::byte_string({1, 2, 3, 255}))},
      {"another size than the picture states: decoded again", 8, 100,
       core::rgba8_pixel_digest(1, 1, core::testing::byte_string({1, 2, 3, 255}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NormalizedImageResource remembered;
    remembered.id = "sha256:remembered";
    remembered.encoded_sha256 = "0";
    remembered.data_base64 = "AAAA";
    remembered.width_px = remembered.height_px = 1;
    remembered.encoded_bytes = c.encoded_bytes;
    remembered.decoded_rgba_bytes = c.decoded_bytes;
    ImageResourceCache run;
    run.remember_source(source_sha256, remembered, false);
    ImageResourceRegistry registry(&run);
    auto ref = registry.decode_embedded_image(picture);
    EXPECT_EQ(ref ? std::string(ref->id) : ref.error().message, c.outcome);
  }
}

}  // namespace
}  // namespace norvex::schematic
