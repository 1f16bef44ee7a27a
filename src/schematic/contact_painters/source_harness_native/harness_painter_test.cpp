#include "schematic/contact_painters/source_harness_native/harness_painter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "schematic/painters/source_harness_import/harness_connectors.hpp"

namespace norvex::schematic {
namespace {

// A box at (1000000, 5000000), 4000000 wide and 6000000 high, its tab 2000000 along the side:
// on every side the first and last points are the far corners of the box, the eighth is the
// tab's tip a quarter of the tab half-size inside the side, and the half-size is 1000000. The
// top and bottom tabs are turned in single precision, a few fine units off at these magnitudes.
TEST(HarnessBodyPoints, TurnTheLeftTabOntoEverySide) {
  constexpr std::int32_t x = 1000000, y = 5000000, w = 4000000, h = 6000000, p = 2000000;
  struct Case {
    std::uint8_t side;
    NativeIntPoint connection, first, last, tip;
  };
  const Case cases[] = {
      {0, {x, y - p}, {x + w, y}, {x + w, y - h}, {x + 250000, y - p}},
      {1, {x + w, y - p}, {x, y}, {x, y - h}, {x + w - 250000, y - p}},
      {2, {x + p, y}, {x, y - h}, {x + w, y - h}, {x + p, y - 250000}},
      {3, {x + p, y - h}, {x, y}, {x + w, y}, {x + p, y - h + 250000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.side));
    const std::int32_t edge = c.side <= 1 ? h : w;
    const HarnessPrimary primary = harness_primary_position(p, edge);
    ASSERT_EQ(primary.brace_radius, 1000000);
    const auto points = harness_body_points(c.side, c.connection, primary.primary, edge, c.side <= 1 ? w : h,
                                            primary.brace_radius);
    ASSERT_TRUE(points.has_value());
    const int slack = c.side <= 1 ? 0 : 4;
    const auto near = [slack](NativeIntPoint a, NativeIntPoint b) {
      return std::abs(a.x - b.x) <= slack && std::abs(a.y - b.y) <= slack;
    };
    EXPECT_TRUE(near((*points)[0], c.first));
    EXPECT_TRUE(near((*points)[14], c.last));
    EXPECT_TRUE(near((*points)[7], c.tip));
  }
}

// The left-side shape point by point for a small tab (half-size 100000): the rounded corners,
// the flanks and the tip.
TEST(HarnessBodyPoints, FollowTheTabOutlineWithTruncatedFractions) {
  const auto points = harness_body_points(0, {0, -200000}, 200000, 300000, 800000, 100000);
  ASSERT_TRUE(points.has_value());
  const std::array<NativeIntPoint, 15> expected{{{800000, 0},
                                                 {200000, 0},
                                                 {150000, -12500},
                                                 {112500, -50000},
                                                 {100000, -100000},
                                                 {100000, -125000},
                                                 {75000, -166667},
                                                 {25000, -200000},
                                                 {75000, -233333},
                                                 {100000, -275000},
                                                 {100000, -200000},
                                                 {112500, -250000},
                                                 {150000, -287500},
                                                 {200000, -300000},
                                                 {800000, -300000}}};
  EXPECT_EQ(*points, expected);
}

TEST(HarnessColours, BodyIsTheAreaColourAtAlpha7d) {
  EXPECT_EQ(harness_body_color_text(0xFFFFFF), "#ffffff7d");
  EXPECT_EQ(harness_body_color_text(0), "#0000007d");
  EXPECT_EQ(harness_body_color_text(0x0000FF), "#ff00007d");
}

}  // namespace
}  // namespace norvex::schematic
