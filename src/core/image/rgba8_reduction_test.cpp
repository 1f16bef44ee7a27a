#include "core/image/rgba8_reduction.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/image/image_fixture_test_support.hpp"

namespace norvex::core {
namespace {

using testing::byte_string;

// Opaque red and blue, and transparent black, as R, G, B, A.
const std::string kRedPixel = byte_string({255, 0, 0, 255});
const std::string kBluePixel = byte_string({0, 0, 255, 255});
const std::string kClearPixel = byte_string({0, 0, 0, 0});

TEST(Rgba8Reduction, FitsTheLargestSizeOfThePicturesShape) {
  const struct {
    std::uint64_t width, height, max_bytes;
    std::optional<RasterSize> fitted;
  } cases[] = {
      {100, 50, 1 << 20, RasterSize{100, 50}},                // fits as it is
      {16384, 2048, 134217728, RasterSize{16384, 2048}},      // exactly the budget
      {16384, 2049, 134217728, RasterSize{16380, 2048}},      // one row over
      {6000, 6000, 134217728, RasterSize{5792, 5792}},
      {3000, 2000, 1000000, RasterSize{612, 408}},
      {20000, 3, 1 << 30, RasterSize{16384, 2}},              // too wide: the side limit decides
      {100000, 1, 1 << 30, RasterSize{16384, 1}},
      {1, 100000, 1 << 30, RasterSize{1, 16384}},
      {5, 5, 3, std::nullopt},                                 // not one pixel fits
      {0, 5, 1 << 20, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " in " << c.max_bytes);
    const auto fitted = fit_rgba8_size(c.width, c.height, c.max_bytes);
    EXPECT_EQ(fitted, c.fitted);
    if (fitted) EXPECT_LE(std::uint64_t{fitted->width} * fitted->height * 4, c.max_bytes);
  }
}

TEST(Rgba8Reduction, AveragesEachBoxWeightedByAlpha) {
  const struct {
    const char* name;
    Rgba8Image image;
    RasterSize size;
    std::string expected;
  } cases[] = {
      {"two reds over two blues", {2, 2, kRedPixel + kRedPixel + kBluePixel + kBluePixel}, {1, 1}, byte_string({128, 0, 128, 255})},
      // A transparent neighbour halves the alpha and lends no colour: the red is not darkened.
      {"red beside clear", {2, 1, kRedPixel + kClearPixel}, {1, 1}, byte_string({255, 0, 0, 128})},
      {"all clear", {2, 2, kClearPixel + kClearPixel + kClearPixel + kClearPixel}, {1, 1}, kClearPixel},
      // Three columns into two: the first box takes two of them, the second the last.
      {"uneven boxes", {3, 1, byte_string({10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255})}, {2, 1},
       byte_string({15, 15, 15, 255, 30, 30, 30, 255})},
      {"the same size is the picture", {2, 1, kRedPixel + kBluePixel}, {2, 1}, kRedPixel + kBluePixel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reduced = reduce_rgba8(c.image, c.size);
    ASSERT_TRUE(reduced.has_value()) << reduced.error();
    EXPECT_EQ(reduced->width, c.size.width);
    EXPECT_EQ(reduced->height, c.size.height);
    EXPECT_EQ(reduced->pixels, c.expected);
  }
  EXPECT_FALSE(reduce_rgba8({1, 1, kRedPixel}, {2, 1}).has_value());  // never made larger
}

// A decoder hands its rows over top first or bottom first (a run-length bitmap), never back to
// a row it has left.
TEST(Rgba8Reduction, RowsComeInOneDirection) {
  const std::string rows[4] = {kRedPixel, kRedPixel, kBluePixel, kClearPixel};
  const auto reduce = [&](std::initializer_list<std::uint32_t> order) {
    ReducedRasterTarget target({1, 2});
    EXPECT_TRUE(target.begin("test", 1, 4).has_value());
    for (const std::uint32_t y : order) {
      std::memcpy(target.row(y), rows[y].data(), 4);
      target.row_done(y);
    }
    return std::move(target).finish();
  };
  const auto top_first = reduce({0, 1, 2, 3});
  ASSERT_TRUE(top_first.has_value()) << top_first.error();
  EXPECT_EQ(top_first->pixels, kRedPixel + byte_string({0, 0, 255, 128}));
  const auto bottom_first = reduce({3, 2, 1, 0});
  ASSERT_TRUE(bottom_first.has_value()) << bottom_first.error();
  EXPECT_EQ(bottom_first->pixels, top_first->pixels);
  // Rows never handed over are transparent.
  const auto skipping = reduce({0, 2});
  ASSERT_TRUE(skipping.has_value()) << skipping.error();
  EXPECT_EQ(skipping->pixels, byte_string({255, 0, 0, 128, 0, 0, 255, 128}));
  EXPECT_FALSE(reduce({0, 2, 1}).has_value());
}

}  // namespace
}  // namespace norvex::core
