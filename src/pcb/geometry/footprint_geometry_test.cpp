/*
 * Checks the footprint transforms against hand-worked values: points, angles, extended outlines,
 * layers, trimmed text and contour records. Serialized output is compared byte for byte in several
 * tests, so a changed offset or field order shows up at once. Failure cases also check the error
 * context, since callers learn from it which field and which primitive were refused.
 */
#include "pcb/geometry/footprint_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/bytes.hpp"

namespace norvex::pcb {
namespace {

TEST(FootprintGeometry, PointsTurnBackByTheComponentRotation) {
  struct Case {
    FootprintPlacement placement;
    std::int32_t x, y;
    std::pair<std::int32_t, std::int32_t> out;
  };
  // The first five cases share the offset (0, 1000) from the origin. A turn of 90 maps (dx, dy) to
  // (dy, -dx), giving (1000, 0); -90 is the same as 270, and 450 the same as 90. At 45 degrees
  // 10000 becomes about 7071.07 on x and -7071.07 on y, and both lose their fraction.
  const Case cases[] = {
      {{1000, 2000, 90, false}, 1000, 3000, {1000, 0}},
      {{1000, 2000, 180, false}, 1000, 3000, {0, -1000}},
      {{1000, 2000, 270, false}, 1000, 3000, {-1000, 0}},
      {{1000, 2000, -90, false}, 1000, 3000, {-1000, 0}},
      {{1000, 2000, 450, false}, 1000, 3000, {1000, 0}},
      {{0, 0, 45, false}, 10000, 0, {7071, -7071}},  // truncated toward zero
      {{100, 100, 0, true}, 105, 107, {5, -7}},
  };
  for (const Case& c : cases) {
    auto moved = to_footprint_coordinates(c.placement, c.x, c.y);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, c.out) << c.placement.rotation;
  }
  // The infinite rotation makes both coordinates NaN; x is converted first, so x is the field
  // named.
  auto refused = to_footprint_coordinates({0, 0, std::numeric_limits<double>::infinity(), false}, 1, 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context().operation, "extract footprint geometry");
  EXPECT_EQ(refused.error().context().field, "x");
  EXPECT_EQ(truncate_footprint_coordinate(std::nan(""), "y").error().context().field, "y");
}

TEST(FootprintGeometry, PointsBeyondTheCoordinateRangeAreRefusedNotClamped) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The offset is 2147483647 + 2147483648 = 4294967295, which a double holds exactly but an i32
  // cannot.
  auto refused = to_footprint_coordinates({kMin, 0, 0, false}, kMax, 0, 2);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message, "footprint coordinate is outside the 32-bit range");
  EXPECT_EQ(refused.error().context().field, "x");
  EXPECT_EQ(refused.error().context().record_type, 2u);  // the Pad being moved
  // Here x is 0 and passes, so the failure comes from y, at -4294967295.
  auto low = to_footprint_coordinates({0, kMax, 0, false}, 0, kMin);
  ASSERT_FALSE(low);
  EXPECT_EQ(low.error().context().field, "y");
  // The edges themselves still fit.
  EXPECT_EQ(truncate_footprint_coordinate(2147483647.9, "x"), kMax);
  EXPECT_EQ(truncate_footprint_coordinate(-2147483648.9, "x"), kMin);
}

TEST(FootprintGeometry, AnglesTakeOffTheRotationAndMirror) {
  struct Case {
    double angle;
    FootprintPlacement placement;
    double out;
  };
  // Worked through: 30 - 90 = -60 gives 300; 30 mirrored is -30 and gives 330; 725 loses two full
  // turns and leaves 5. The mirrored 30 - 30 case negates zero, which produces the -0 that must
  // not reach the output.
  const Case cases[] = {
      {30, {0, 0, 90, false}, 300}, {90, {0, 0, 90, false}, 0}, {30, {0, 0, 0, true}, 330},
      {30, {0, 0, 30, true}, 0},    {725, {0, 0, 0, false}, 5},
  };
  for (const Case& c : cases) {
    const double out = footprint_angle(c.angle, c.placement);
    EXPECT_EQ(out, c.out) << c.angle << " " << c.placement.rotation;
    // EXPECT_EQ treats -0 and +0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(out));
  }
}

// Builds one 37-byte vertex: 1 flag byte, five i32 values (20 bytes) and two doubles (16 bytes).
std::string extended_vertex(std::uint8_t flag, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                            std::int32_t r, double a0, double a1) {
  std::string v(1, static_cast<char>(flag));
  for (std::int32_t n : {x, y, cx, cy, r}) core::append_le<std::int32_t>(v, n);
  core::append_le<double>(v, a0);
  core::append_le<double>(v, a1);
  return v;
}

TEST(FootprintGeometry, ExtendedOutlinesMoveArcsAndKeepStraightVertexBytes) {
  const std::string straight = extended_vertex(0, 110, 200, 7, 8, 9, 1.5, 2.5);
  const std::string arc = extended_vertex(5, 100, 210, 100, 200, 10, 30, 120);
  // Four whole vertices and 5 stray bytes make 153 bytes, and 153 / 37 gives 4. The last vertex
  // counts as the closing one, so the stored count is 3 although four vertices are written.
  std::string vertices = straight + arc + straight + arc + "stray";
  std::string out = "keep";
  const FootprintPlacement placement{100, 200, 90, true};
  ASSERT_TRUE(transform_extended_vertices(out, vertices, placement, true, true, 11));
  ASSERT_EQ(out.size(), 4 + 4 + 4 * 37u);
  EXPECT_EQ(out.substr(0, 4), "keep");
  EXPECT_EQ(core::load_le<std::uint32_t>(out.data() + 4), 3u);
  // (110, 200) turned back by 90 is (0, -10), mirrored (0, 10); the other bytes stay.
  EXPECT_EQ(out.substr(8, 37), extended_vertex(0, 0, 10, 7, 8, 9, 1.5, 2.5));
  // (100, 210) gives (10, 0); the center sits on the origin; 30 and 120 become 60 and 330,
  // stored end first.
  EXPECT_EQ(out.substr(8 + 37, 37), extended_vertex(1, 10, 0, 0, 0, 10, 330, 60));

  // Without normalizing, the stored arc flag stays; without swapping, the start stays first.
  std::string plain;
  // Without the mirror the angles are 30 - 90 = -60, stored as 300, and 120 - 90 = 30.
  ASSERT_TRUE(transform_extended_vertices(plain, arc, {100, 200, 90, false}, false, false, 11));
  EXPECT_EQ(plain.substr(4), extended_vertex(5, 10, 0, 0, 0, 10, 300, 30));

  // A point that leaves the coordinate range fails and appends nothing.
  std::string failed = "keep";
  auto refused = transform_extended_vertices(
      failed, straight + extended_vertex(0, std::numeric_limits<std::int32_t>::max(), 0, 0, 0, 0, 0, 0),
      {std::numeric_limits<std::int32_t>::min(), 0, 0, false}, false, false, 11);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context().record_type, 11u);
  EXPECT_EQ(failed, "keep");
}

TEST(FootprintGeometry, LayersMirrorOnlyThroughTheBoardsPairs) {
  LayerFlipPairs pairs;
  // Legacy bytes 58 and 69 are mechanical layers 2 and 13, each 56 plus the layer number; 1 and 32
  // are Top and Bottom.
  pairs.legacy = {{1, 32}, {32, 1}, {58, 69}, {69, 58}};
  const PcbLayer top = PcbLayer::of(PcbLayerKind::Top);
  EXPECT_EQ(mirror_layer_through_pairs(top, true, &pairs), PcbLayer::of(PcbLayerKind::Bottom));
  EXPECT_EQ(mirror_layer_through_pairs(top, false, &pairs), top);
  EXPECT_EQ(mirror_layer_through_pairs(top, true, nullptr), top);
  const LayerFlipPairs none;
  EXPECT_EQ(mirror_layer_through_pairs(top, true, &none), top);
  EXPECT_EQ(mirror_layer_through_pairs(PcbLayer::mechanical(2), true, &pairs), PcbLayer::mechanical(13));
  // Mechanical 3 has a legacy byte but no partner in this table, while mid layer 31 has no legacy
  // byte at all. Both come back unchanged.
  EXPECT_EQ(mirror_layer_through_pairs(PcbLayer::mechanical(3), true, &pairs), PcbLayer::mechanical(3));
  EXPECT_EQ(mirror_layer_through_pairs(PcbLayer::mid(31), true, &pairs), PcbLayer::mid(31));
}

TEST(FootprintGeometry, UpperTrimmedText) {
  EXPECT_EQ(upper_trimmed_text(std::nullopt), std::nullopt);
  EXPECT_EQ(upper_trimmed_text(" \tTop layer\r\n"), "TOP LAYER");
  EXPECT_EQ(upper_trimmed_text("  "), "");
  // A byte outside ASCII passes through untouched. The literals are split because a hex escape
  // would otherwise take in the following letter, which is also a hex digit.
  EXPECT_EQ(upper_trimmed_text("\xe9" "a"), "\xe9" "A");
}

TEST(FootprintGeometry, ContourRecordsInFootprintForm) {
  // The 0x11 filler differs from every value the function writes into the header, so both
  // overwritten and preserved bytes can be recognized.
  std::string header(18, '\x11');
  header[0] = 1;
  auto record = extract_footprint_contour(11, header, PcbLayer::of(PcbLayerKind::Bottom), true, "K=V", "a", "bc", "");
  ASSERT_TRUE(record);
  std::string expected(1, '\x0B');
  // The payload is 18 header bytes, a 4-byte property length, 3 property bytes and 3 tail bytes.
  core::append_le<std::uint32_t>(expected, 22 + 3 + 3);
  std::string moved_header = header;
  moved_header[0] = 32;
  moved_header.replace(3, 2, "\xFF\xFF");
  moved_header.replace(7, 2, "\xFF\xFF");
  expected += moved_header;
  core::append_le<std::uint32_t>(expected, 3);
  expected += "K=Vabc";
  EXPECT_EQ(*record, expected);
  // Without clearing the net, bytes 3 and 4 stay.
  auto kept = extract_footprint_contour(12, header, PcbLayer::of(PcbLayerKind::Top), false, "", "", "", "");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->substr(5 + 3, 2), "\x11\x11");
  auto refused = extract_footprint_contour(12, header, PcbLayer::mid(31), false, "", "", "", "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message, "legacy primitive layer has no serialized byte");
  EXPECT_EQ(refused.error().context().operation, "extract footprint contour");
  EXPECT_EQ(refused.error().context().record_type, 12u);

  std::string vertices;
  core::append_le<double>(vertices, 5);
  core::append_le<double>(vertices, 7);
  std::string out;
  // The 18 input bytes hold one whole vertex, so the two extra bytes are dropped and the output is
  // 4 + 16 = 20 bytes.
  transform_binary64_vertices(out, vertices + "xx", {0, 0, 0, true});
  EXPECT_EQ(core::load_le<std::uint32_t>(out.data()), 1u);
  EXPECT_EQ(core::load_le<double>(out.data() + 4), 5);
  EXPECT_EQ(core::load_le<double>(out.data() + 12), -7);
  EXPECT_EQ(out.size(), 20u);
}

}  // namespace
}  // namespace norvex::pcb
