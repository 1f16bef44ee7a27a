/*
 * Checks the placement arithmetic and the contour framing directly, on hand-made values and
 * without a board. Expected records are assembled byte by byte, so a change of layout shows up
 * here.
 */
#include "pcb/extraction/footprint_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/bytes.hpp"

namespace norvex::pcb::extraction {
namespace {

// Each case is a placement, a board point and the expected footprint point. -90 must act as 270
// and 450 as 90.
TEST(FootprintGeometry, PointsTurnBackByTheComponentRotation) {
  struct Case {
    FootprintPlacement placement;
    std::int32_t x, y;
    std::pair<std::int32_t, std::int32_t> out;
  };
  // The two ends of the range lie 4294967295 apart, so the case that uses them overflows an i32
  // and must stop at kMax.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {{1000, 2000, 90, false}, 1000, 3000, {1000, 0}},
      {{1000, 2000, 180, false}, 1000, 3000, {0, -1000}},
      {{1000, 2000, 270, false}, 1000, 3000, {-1000, 0}},
      {{1000, 2000, -90, false}, 1000, 3000, {-1000, 0}},
      {{1000, 2000, 450, false}, 1000, 3000, {1000, 0}},
      {{0, 0, 45, false}, 10000, 0, {7071, -7071}},  // truncated toward zero
      {{100, 100, 0, true}, 105, 107, {5, -7}},
      {{kMin, 0, 0, false}, kMax, 0, {kMax, 0}},  // saturates instead of failing
  };
  for (const Case& c : cases) {
    auto moved = to_footprint_coordinates(c.placement, c.x, c.y);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, c.out) << c.placement.rotation;
  }
  // An infinite rotation makes both coordinates NaN. x is converted first, so the error names x.
  auto refused = to_footprint_coordinates({0, 0, std::numeric_limits<double>::infinity(), false}, 1, 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context().operation, "extract footprint geometry");
  EXPECT_EQ(refused.error().context().field, "x");
  EXPECT_EQ(truncate_footprint_coordinate(std::nan(""), "y").error().context().field, "y");
}

TEST(FootprintGeometry, ContourRecordsInFootprintForm) {
  // One filler value throughout makes any byte that is changed by mistake visible.
  std::string header(18, '\x11');
  header[0] = 1;
  auto record = extract_footprint_contour(11, header, PcbLayer::of(PcbLayerKind::Bottom), true, "K=V", "a", "bc", "");
  ASSERT_TRUE(record);
  std::string expected(1, '\x0B');
  // 22 fixed bytes, three of properties and three of tails: 28, without the type byte and this
  // length.
  core::append_le<std::uint32_t>(expected, 22 + 3 + 3);
  std::string moved_header = header;
  // The byte for Bottom, replacing the source's 1.
  moved_header[0] = 32;
  moved_header.replace(3, 2, "\xFF\xFF");
  moved_header.replace(7, 2, "\xFF\xFF");
  expected += moved_header;
  // Just "K=V" is counted, though the tails "a" and "bc" follow directly.
  core::append_le<std::uint32_t>(expected, 3);
  expected += "K=Vabc";
  EXPECT_EQ(*record, expected);
  // Without clearing the net, bytes 3 and 4 stay.
  auto kept = extract_footprint_contour(12, header, PcbLayer::of(PcbLayerKind::Top), false, "", "", "", "");
  ASSERT_TRUE(kept);
  // Skips the five framing bytes to reach header byte 3.
  EXPECT_EQ(kept->substr(5 + 3, 2), "\x11\x11");
  // This layer has no one-byte form, so the record is refused and not written with a wrong layer.
  auto refused = extract_footprint_contour(12, header, PcbLayer::mid(31), false, "", "", "", "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message, "legacy primitive layer has no serialized byte");
  EXPECT_EQ(refused.error().context().operation, "extract footprint contour");
  EXPECT_EQ(refused.error().context().record_type, 12u);

  std::string vertices;
  core::append_le<double>(vertices, 5);
  core::append_le<double>(vertices, 7);
  std::string out;
  // The two stray bytes after the vertex must be dropped, leaving four bytes of count and 16 of
  // vertex.
  transform_binary64_vertices(out, vertices + "xx", {0, 0, 0, true});
  EXPECT_EQ(core::load_le<std::uint32_t>(out.data()), 1u);
  EXPECT_EQ(core::load_le<double>(out.data() + 4), 5);
  EXPECT_EQ(core::load_le<double>(out.data() + 12), -7);
  EXPECT_EQ(out.size(), 20u);
}

}  // namespace
}  // namespace norvex::pcb::extraction
