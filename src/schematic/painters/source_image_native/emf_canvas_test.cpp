#include "schematic/painters/source_image_native/emf_canvas.hpp"

#include <gtest/gtest.h>

#include <string>

#include "schematic/painters/source_image_native/emf_test_support.hpp"

namespace norvex::schematic {
namespace {

using testing::emf_outcome;

constexpr EmfPixelRect kEmfCanvas{0, 0, 16, 4};

TEST(EmfRecordReader, ReadsLittleEndianFieldsInsideTheRecordOnly) {
  const std::string record = std::string("\x01\x02\x03\x04\xFE\xFF\xFF\xFF", 8);
  EXPECT_EQ(read_emf_u32(record, 0), 0x04030201u);
  EXPECT_EQ(read_emf_i32(record, 4), -2);
  EXPECT_EQ(read_emf_u16(record, 6), 0xFFFFu);
  for (const std::uint64_t offset : {5ull, 8ull, 0xFFFFFFFFFFFFFFFEull}) {
    const auto past = read_emf_u32(record, offset);
    ASSERT_FALSE(past);
    EXPECT_EQ(emf_outcome(past.error()), "ResourceInvalidSource: truncated EMF record field");
  }
  EXPECT_FALSE(read_emf_u16(record, 7));

  EXPECT_TRUE(check_emf_fixed_size(12, 12));
  EXPECT_EQ(emf_outcome(check_emf_fixed_size(16, 12).error()), "ResourceInvalidSource: EMF fixed record size differs");
  // (size, offset, length, minimum offset)
  EXPECT_TRUE(check_emf_record_range(100, 0, 0, 100));  // an empty extent is never checked
  EXPECT_TRUE(check_emf_record_range(100, 90, 10, 52));
  for (const auto& [offset, length, minimum] : {std::tuple{90ull, 11ull, 52ull}, std::tuple{40ull, 4ull, 52ull},
                                                std::tuple{~0ull, 2ull, 0ull}}) {
    const auto range = check_emf_record_range(100, offset, length, minimum);
    ASSERT_FALSE(range);
    EXPECT_EQ(emf_outcome(range.error()), "ResourceInvalidSource: truncated EMF declared record extent");
  }
}

TEST(EmfCanvas, FixedCoordinatesRoundHalfUpOrRefuse) {
  // A scale of 1/16 makes a logical unit one sixteenth of a pixel.
  const EmfAxisScales sixteenth{0.0625F, 0.0625F};
  const auto pixels = map_emf_rect(1, sixteenth, {-8, -9, 8, 24});
  ASSERT_TRUE(pixels);
  EXPECT_EQ(*pixels, (EmfPixelRect{0, -1, 1, 2}));  // -8 rounds to pixel 0, -9 to -1
  const struct {
    float scale;
    std::int32_t v;
    std::int32_t fixed;
  } accepted[] = {
      {2.5F, -3, -120},
      {1e-30F, 0, 0},           // zero maps to zero whatever the valid scale
      {0.09375F, 1, 2},         // exactly 1.5 sixteenths rounds half up
      {1.0F / 8192, 1, 0},      // 2^-9 sixteenths, the smallest accepted
  };
  for (const auto& c : accepted) EXPECT_EQ(emf_fixed_coordinate(1, c.scale, c.v), c.fixed) << c.scale;

  // 3 × single(5/6) × 16 is just below 2.5 sixteenths and no single-precision value: its
  // bracket [2.5 - 2^-22, 2.5] straddles the rounding boundary, so the pixel is unsettled.
  const float five_sixths_sixteenth = static_cast<float>(5.0 / 6.0) / 16;
  const struct {
    float scale;
    std::int32_t v;
  } refused[] = {
      {1.0F / 1048576, 1},  // 2^-16 sixteenths, below 2^-9
      {0.0F, 5},            // not a positive scale
      {1.0F, 16777217},     // |v| above 2^24
      {1e30F, 1},           // beyond the signed 32-bit range
      {five_sixths_sixteenth, 3},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.scale);
    const auto fixed = emf_fixed_coordinate(7, c.scale, c.v);
    ASSERT_FALSE(fixed);
    EXPECT_EQ(emf_outcome(fixed.error()), "refused at slot 7");
  }
  EXPECT_EQ(emf_fixed_coordinate(1, five_sixths_sixteenth, 6), 5);  // twice as far lands clear of it
}

TEST(EmfCanvas, ALineCoversTheEndPixelItsDirectionDecides) {
  const struct {
    EmfFixedPoint a, b;
    EmfPixelRect covered;
  } cases[] = {
      {{0, 8}, {160, 8}, {0, 0, 10, 1}},   // left to right: pixels 0 to 9
      {{160, 8}, {0, 8}, {1, 0, 11, 1}},   // right to left: pixels 1 to 10
      {{24, 0}, {24, 40}, {1, 0, 2, 3}},   // vertical half a pixel in: column (24 + 7) >> 4 = 1
      {{0, 16}, {40, 16}, {0, 1, 2, 2}},   // on a row edge: c + 7 >> 4 = 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::describe(c.covered));
    std::string raster = testing::untouched_raster(16, 4);
    EmfBudget budget{1000};
    ASSERT_TRUE(draw_emf_cosmetic_line(1, c.a, c.b, 0x0000FF, kEmfCanvas, kEmfCanvas, budget, &raster));
    EXPECT_EQ(testing::painted_rect(raster, 16, 4), c.covered);
    const auto area = static_cast<std::uint64_t>((c.covered.right - c.covered.left) * (c.covered.bottom - c.covered.top));
    EXPECT_EQ(budget.left, 1000 - area);
  }
  EmfBudget budget{1000};
  for (const auto& [a, b] : {std::pair{EmfFixedPoint{5, 5}, EmfFixedPoint{5, 5}},
                             std::pair{EmfFixedPoint{0, 0}, EmfFixedPoint{32, 16}}}) {
    const auto drawn = draw_emf_cosmetic_line(3, a, b, 0, kEmfCanvas, kEmfCanvas, budget, nullptr);
    ASSERT_FALSE(drawn);
    EXPECT_EQ(emf_outcome(drawn.error()), "refused at slot 3");
  }
  EXPECT_EQ(budget.left, 1000u);
}

TEST(EmfCanvas, FillsChargeTheirClippedAreaBeforeWriting) {
  std::string raster = testing::untouched_raster(16, 4);
  const EmfPixelRect clip{2, 0, 16, 4};
  EmfBudget budget{6};
  // Outside the clip: nothing charged, nothing written.
  ASSERT_TRUE(fill_emf_rect(kEmfCanvas, clip, {0, 0, 2, 4}, 0x112233, budget, &raster));
  EXPECT_EQ(budget.left, 6u);
  EXPECT_EQ(raster, testing::untouched_raster(16, 4));
  // Three by two after clipping, cut by the canvas at the bottom: six, all that is left.
  ASSERT_TRUE(fill_emf_rect(kEmfCanvas, clip, {-5, 2, 5, 9}, 0x112233, budget, &raster));
  EXPECT_EQ(budget.left, 0u);
  EXPECT_EQ(testing::painted_rect(raster, 16, 4), (EmfPixelRect{2, 2, 5, 4}));
  EXPECT_EQ(raster.substr(4 * (2 * 16 + 2), 4), std::string("\x11\x22\x33\x00", 4));  // blue, green, red, spare
  const auto over = fill_emf_rect(kEmfCanvas, clip, {2, 0, 3, 1}, 0, budget, &raster);
  ASSERT_FALSE(over);
  EXPECT_EQ(emf_outcome(over.error()), "Limit: EMF raster work budget exceeded");

  std::string short_raster(12, '\0');
  EmfBudget plenty{100};
  const auto differs = fill_emf_rect(kEmfCanvas, kEmfCanvas, {0, 0, 1, 1}, 0, plenty, &short_raster);
  EXPECT_EQ(emf_outcome(differs.error()), "ResourceBackend: EMF scratch pixel length differs");
}

TEST(EmfCanvas, FinishingTurnsTheUntouchedColourTransparent) {
  std::string raster = testing::untouched_raster(3, 1);
  EmfBudget budget{10};
  ASSERT_TRUE(fill_emf_rect({0, 0, 3, 1}, {0, 0, 3, 1}, {1, 0, 2, 1}, 0x0C0B0D, budget, &raster));  // the marker colour
  ASSERT_TRUE(fill_emf_rect({0, 0, 3, 1}, {0, 0, 3, 1}, {2, 0, 3, 1}, 0x0C0B0E, budget, &raster));
  ASSERT_TRUE(finish_emf_raster(3, 1, raster));
  EXPECT_EQ(raster, std::string("\0\0\0\0" "\0\0\0\0" "\x0E\x0B\x0C\xFF", 12));

  std::string wrong(8, '\0');
  EXPECT_EQ(emf_outcome(finish_emf_raster(3, 1, wrong).error()), "ResourceBackend: EMF scratch pixel length differs");
  EXPECT_EQ(emf_outcome(finish_emf_raster(0, 1, wrong).error()),
            "ResourceInvalidSource: invalid Paint IR image dimensions");
  EXPECT_EQ(emf_outcome(finish_emf_raster(16384, 16384, wrong).error()),
            "Limit: Paint IR image resource budget exceeded");
  auto scratch = allocate_emf_scratch(8);
  ASSERT_TRUE(scratch);
  EXPECT_EQ(*scratch, testing::untouched_raster(2, 1));
  auto odd = allocate_emf_scratch(4 * 13);
  ASSERT_TRUE(odd);
  EXPECT_EQ(*odd, testing::untouched_raster(13, 1));  // the doubling copy ends mid-way cleanly
  // A request no string can hold is refused as an error value, never an abort.
  const auto refused = allocate_emf_scratch(~std::uint64_t{3});
  ASSERT_FALSE(refused);
  EXPECT_EQ(emf_outcome(refused.error()), "ResourceBackend: EMF scratch allocation failed");
}

}  // namespace
}  // namespace norvex::schematic
