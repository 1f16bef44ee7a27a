/*
 * Checks the text rule for power ports and the three drawing operations their symbols use. The
 * text cases compare the shown string, or the refusal with its slot. The drawing test emits a
 * segment, a circle and an arc into one sink and reads them back in that order, comparing their
 * sizes in mil with the native units passed in.
 */
#include "schematic/painters/source_power_native/power_primitives.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;

TEST(PowerPrimitives, DisplayTextRules) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Bus names match in any letter case, and ground wins when both names occur. Without a range, or
  // with the brackets in the wrong order, the text stays as written. An equals sign marks a
  // formula only at the start, so "X=" is plain text.
  for (const Case c : std::initializer_list<Case>{{"X", "X"},
                                                  {"D[0..7]", "D[0..7]"},
                                                  {"GndBus[0..3]", "GND"},
                                                  {"vCcBuS[0..3]", "VCC"},
                                                  {"gndbus vccbus[1..2]", "GND"},
                                                  {"GNDBUS", "GNDBUS"},
                                                  {"A]..[gndbus", "A]..[gndbus"},
                                                  {"X=", "X="}}) {
    const auto shown = check_power_display_text(0, c.text);
    ASSERT_TRUE(shown) << c.text;
    EXPECT_EQ(*shown, c.shown) << c.text;
  }
  EXPECT_EQ(render_outcome(check_power_display_text(4, "=X")), "appearance 4 unqualified_power_formula_display");
  // The two escaped bytes are one accented letter in UTF-8. A bus range with such a letter in its
  // name is refused instead of being shown as "GND".
  EXPECT_EQ(render_outcome(check_power_display_text(4, "gndbus\xc3\xa9[0..1]")),
            "appearance 4 unqualified_power_unicode_bus_alias");
}

TEST(PowerPrimitives, SegmentsCirclesAndArcsOfThePowerSymbols) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::PowerPort);
  ASSERT_EQ(render_outcome(emit_power_segment(1, frame, 0x0000FF, {0, 0}, {0, 1000000}, 100000, sink)), "");
  ASSERT_EQ(render_outcome(emit_power_circle(1, frame, 0, {0, 0}, 300000, 0, sink)), "");
  ASSERT_EQ(render_outcome(emit_power_arc(1, frame, 0, {0, 0}, 270, 360, sink)), "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 3u);
  const auto& segment = std::get<paint_ir::DrawLines>(drawn[0].kind);
  EXPECT_EQ(segment.stroke.color, "#ff0000ff");
  EXPECT_EQ(segment.stroke.transformed_width_mil, 10.000000252621255);
  // 1000000 native units are 100 mil, or 10000 to the mil; the circle's radius of 300000 likewise
  // becomes 30.
  EXPECT_NEAR(segment.points_mil[1][1] - segment.points_mil[0][1], 100, 1e-2);
  // A circle has no command of its own and arrives as a rounded rectangle.
  const auto& circle = std::get<paint_ir::DrawRoundedRectangle>(drawn[1].kind);
  EXPECT_NEAR(circle.radius_x_mil, 30, 1e-4);
  const auto& arc = std::get<paint_ir::DrawArc>(drawn[2].kind);
  // The arc's size goes through the same pen-width mapping, so the two values can be compared
  // exactly.
  EXPECT_EQ(arc.width_mil, frame.map_pen_width(0, 800000)->transformed_width_mil);
  EXPECT_EQ(arc.width_mil, arc.height_mil);
  EXPECT_EQ(arc.start_degree, 270.0);
  // The operation takes a start and an end angle, while the command stores a sweep: 360 - 270 =
  // 90.
  EXPECT_EQ(arc.sweep_degree, 90.0);
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");

  NativeShapeFrame skewed = frame;
  skewed.yx = 3;
  PaintSink other = painter_sink();
  EXPECT_EQ(render_outcome(emit_power_arc(9, skewed, 0, {0, 0}, 0, 90, other)), "appearance 9 unsupported_native_shape_frame");
}

}  // namespace
}  // namespace norvex::schematic
