/*
 * Pins the port geometry and colour functions to worked numbers, calling them directly without a
 * page or a sink. Expected points are compared in order, so a change in the direction in which the
 * outline is walked fails here too. Refusals are compared as text through render_outcome, where an
 * empty string means success.
 */
#include "schematic/contact_painters/source_port_native/port_shapes.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::render_outcome;

// Half of the thickness 400000 puts the corners 200000 either side of the centre line. Two flat
// ends make 4 points, one arrow 5 and two arrows 6.
TEST(PortOutline, EachEndIsAnArrowOrTwoCorners) {
  const PortRect rect{0, 0, 1000000, 400000};
  const PortOutline plain = port_outline_points(0, 0, rect);
  ASSERT_EQ(plain.count, 4u);
  const std::vector<NativeIntPoint> corners(plain.points.begin(), plain.points.begin() + 4);
  EXPECT_EQ(corners, (std::vector<NativeIntPoint>{{0, -200000}, {0, 200000}, {1000000, 200000}, {1000000, -200000}}));
  EXPECT_EQ(port_outline_points(3, 3, rect).count, 6u);
  EXPECT_EQ(port_outline_points(1, 1, rect).count, 5u);
  const PortOutline up = port_outline_points(4, 5, rect);  // vertical, arrow at the far end
  ASSERT_EQ(up.count, 5u);
  // Points 0 and 1 are the flat near end and 2 to 4 the far arrow, so index 3 is its tip at y = 0
  // + 1000000.
  EXPECT_EQ(up.points[3], (NativeIntPoint{0, 1000000}));
  // A thickness of 1 puts every point on the centre line.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(port_outline_points(0, 0, {0, 0, 10, 1}).points[i].y, 0);
}

TEST(PortArrowStyle, FollowsTheDirectionAndTheConnectedEnds) {
  struct Case {
    std::int64_t io_type;
    std::int64_t style;
    std::uint8_t ends;
    bool harness;
    std::string outcome;
    std::uint8_t resolved;
  };
  // The same type and ends appear with styles 0 and 4 to show that near and far arrows have
  // different numbers in the two directions.
  const Case cases[] = {
      {1, 0, 1, false, "", 2},  // output connected at its first end
      {1, 4, 1, false, "", 5},
      {1, 0, 2, false, "", 1},
      {1, 4, 2, false, "", 6},
      {3, 0, 0, false, "", 3},  // bidirectional: both arrows
      {0, 4, 0, true, "", 7},   // a harness port: both arrows
      {1, 0, 3, false, "", 0},
      {2, 0, 0, false, "appearance 9 unqualified_native_port_document_side_context", 0},
  };
  for (const Case& c : cases) {
    PortArrowContext context;
    context.connected_ends = c.ends;
    context.harness = c.harness;
    auto resolved = resolve_port_arrow_style(9, c.io_type, c.style, context);
    EXPECT_EQ(render_outcome(resolved), c.outcome) << c.io_type << "/" << c.style << "/" << int(c.ends);
    // A refused case has no value to read, so the last column of its row is not compared.
    if (resolved) EXPECT_EQ(*resolved, c.resolved) << c.io_type << "/" << c.style << "/" << int(c.ends);
  }
  // The same type 2 port that is refused in the table gets an arrow once the default is allowed:
  // the far one when horizontal, the near one when vertical.
  PortArrowContext unconnected;
  unconnected.default_unconnected = true;
  EXPECT_EQ(*resolve_port_arrow_style(9, 2, 0, unconnected), 2);
  EXPECT_EQ(*resolve_port_arrow_style(9, 2, 4, unconnected), 6);
}

// The ring has three distinct points and loses both closing copies, 5 to 3. The flat list has two
// distinct points and loses just one, 4 to 3. Three equal points are counted in full.
TEST(PortOutline, CountsTheDrawnPoints) {
  const std::vector<MilPair> ring = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 0}};
  EXPECT_EQ(outline_point_count(ring), 3u);
  const std::vector<MilPair> flat = {{0, 0}, {1, 0}, {1, 0}, {0, 0}};
  EXPECT_EQ(outline_point_count(flat), 3u);
  const std::vector<MilPair> three = {{0, 0}, {0, 0}, {0, 0}};
  EXPECT_EQ(outline_point_count(three), 3u);
  EXPECT_EQ(outline_point_count({}), 0u);
}

// White channels stay 255 in the light colour, and 255 - 100 = 155 is 0x9B in the dark one. For
// black, 0 + 40 is 0x28, and the dark value stops at 0.
TEST(PortColors, HarnessLightAndDarkAndTheTranslucentTint) {
  EXPECT_EQ(port_harness_colors(0xFFFFFF), (PortHarnessColors{0xFFFFFF, 0x9B9B9B}));
  EXPECT_EQ(port_harness_colors(0), (PortHarnessColors{0x282828, 0}));
  // 100 + 0 + 60 % of 255 (153) is 253; 80 + 0 + 0 stays 80; 100 + 200 + 33 caps at 255.
  EXPECT_EQ(port_translucent_color_text(0, 0xFF, 100), "#fd64647d");
  EXPECT_EQ(port_translucent_color_text(0, 0, 80), "#5050507d");
  EXPECT_EQ(port_translucent_color_text(0xC8C8C8, 0xFFFFFF, 100), "#ffffff7d");
}

// The centred name sits at 1000000 + 4000000 / 2 = 3000000. In the vertical case alignment 1
// measures from the far end, 2000000 + 4000000 - 1000000 = 5000000, and the offset moves x down to
// 950000.
TEST(PortTextAnchor, ByAlignmentAndDirection) {
  const PortRect rect{1000000, 2000000, 4000000, 400000};
  EXPECT_EQ(port_text_anchor(0, 0, 50000, rect), (NativeIntPoint{3000000, 2050000}));
  EXPECT_EQ(port_text_anchor(1, 0, 0, rect), (NativeIntPoint{2000000, 2000000}));
  EXPECT_EQ(port_text_anchor(2, 0, 0, rect), (NativeIntPoint{4000000, 2000000}));
  EXPECT_EQ(port_text_anchor(1, 4, 50000, rect), (NativeIntPoint{950000, 5000000}));
}

}  // namespace
}  // namespace norvex::schematic
