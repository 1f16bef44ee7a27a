/*
 * Checks colour text, strokes, polygon closing and point mapping, and with them the integer
 * helpers for native coordinates. Expected widths are written out to the last digit because they
 * carry single-precision rounding. Class strokes and pen strokes are also compared as whole
 * values, which ties their shared defaults together. Each test builds its own frame, and the
 * failing cases change a copy of it.
 */
#include "schematic/source/native_shape_frame/native_stroke.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"

namespace norvex::schematic {
namespace {

using paint_ir::PointList;

TEST(NativeStroke, ColourTextPutsRedFirstAndDropsTheHighByte) {
  EXPECT_EQ(native_color_to_rgba_hex(0x0000FF), "#ff0000ff");
  EXPECT_EQ(native_color_to_rgba_hex(0xFF0000), "#0000ffff");
  // 0xAB sits in the high byte and leaves no trace in the text.
  EXPECT_EQ(native_color_to_rgba_hex(0xAB123456), native_color_to_rgba_hex(0x00123456));
  EXPECT_EQ(native_color_to_rgba_hex(0x00123456), "#563412ff");
}

TEST(NativeStroke, LineStrokeByWidthClassAndStyle) {
  const paint_ir::Stroke hair = native_line_stroke("#000000ff", 0, 0);
  EXPECT_EQ(hair.transformed_width_mil, 0.0);
  // Class 0 is one device pixel wide once realized, 1 / 6.399999838322401 mil.
  EXPECT_EQ(hair.realized_width_mil, 0.15625000394720712);
  EXPECT_EQ(hair.device_pixels_per_mil, 6.399999838322401);
  EXPECT_EQ(hair.minimum_device_width_px, 1.0);
  EXPECT_TRUE(hair.antialias);
  EXPECT_FALSE(hair.thickened);
  EXPECT_EQ(hair.line_join, paint_ir::LineJoin::Round);
  EXPECT_EQ(hair.start_cap, paint_ir::LineCap::Round);
  EXPECT_EQ(hair.dash_cap, paint_ir::LineCap::Round);
  EXPECT_EQ(hair.miter_limit, 1000.0);
  EXPECT_EQ(hair.dash_offset, 10.0);
  EXPECT_EQ(hair.dash_style, paint_ir::DashStyle::Solid);
  EXPECT_TRUE(hair.dash_values.empty());

  struct Case {
    int width_class;
    double width;
  };
  // The widths are 64, 192 and 320 device pixels divided by 6.399999838322401, which is why 10, 30
  // and 50 mil come back slightly larger.
  for (const Case c : std::initializer_list<Case>{{1, 10.000000252621255}, {2, 30.000000757863763}, {3, 50.00000126310627}}) {
    const paint_ir::Stroke stroke = native_line_stroke("#000000ff", c.width_class, 0);
    EXPECT_EQ(stroke.transformed_width_mil, c.width) << c.width_class;
    EXPECT_EQ(stroke.realized_width_mil, c.width) << c.width_class;
  }
  EXPECT_EQ(native_line_stroke("#000000ff", 0, 1).dash_values, (paint_ir::NumberList{2, 2}));
  EXPECT_EQ(native_line_stroke("#000000ff", 0, 2).dash_style, paint_ir::DashStyle::Dot);
  const paint_ir::Stroke dash_dot = native_line_stroke("#000000ff", 0, 3);
  EXPECT_EQ(dash_dot.dash_style, paint_ir::DashStyle::DashDot);
  EXPECT_EQ(dash_dot.dash_values, (paint_ir::NumberList{2, 2, 0, 2}));
}

TEST(NativeStroke, PenStrokeUsesTheFrameWidths) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  const auto stroke = native_pen_stroke(1, frame, 0x0000FF, 0);
  ASSERT_TRUE(stroke);
  EXPECT_EQ(stroke->color, "#ff0000ff");
  EXPECT_EQ(stroke->transformed_width_mil, 0.0);
  EXPECT_EQ(stroke->realized_width_mil, 0.15625000394720712);
  EXPECT_EQ(stroke->device_pixels_per_mil, frame.divisor);
  // The same members as a class stroke of the same width.
  paint_ir::Stroke expected = native_line_stroke("#ff0000ff", 0, 0);
  // A pen stroke takes its scale from the frame, so the expected stroke is given that scale before
  // the two are compared member by member.
  expected.device_pixels_per_mil = frame.divisor;
  EXPECT_EQ(*stroke, expected);

  NativeShapeFrame mirrored = frame;
  // Both scales change sign here, and the refusal comes from the width mapping, before a stroke is
  // built.
  mirrored.xx = -mirrored.xx;
  mirrored.yy = -mirrored.yy;
  const auto refused = native_pen_stroke(1, mirrored, 0, 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(std::get<SourceRenderError::UnsupportedAppearance>(refused.error().kind).reason,
            "unsupported_native_shape_frame");
}

TEST(NativeStroke, PolygonClosureDropsClosingRepetitions) {
  const paint_ir::NumberList a{0, 0}, b{1, 0}, c{1, 1};
  struct Case {
    PointList in;
    PointList out;
  };
  // The third and fourth rows have only two distinct points: three entries stay untouched, and of
  // four entries one closing point is dropped. The second row loses all four repetitions because
  // a, b and c differ.
  for (const Case& k : std::initializer_list<Case>{{{a, b, c, a}, {a, b, c}},
                                                   {{a, b, c, a, a, a, a}, {a, b, c}},
                                                   {{a, b, a}, {a, b, a}},
                                                   {{a, b, a, a}, {a, b, a}},
                                                   {{a, b, c}, {a, b, c}}}) {
    const auto closed = closed_polygon_points(k.in);
    ASSERT_TRUE(closed) << k.in.size();
    EXPECT_EQ(*closed, k.out) << k.in.size();
  }
  // Two points fail even without a repetition to remove.
  EXPECT_EQ(closed_polygon_points({a, b}).error(), "polygon requires three vertices after closure");
  // A NaN never equals anything, so it is no closing repetition.
  const paint_ir::NumberList nan{std::nan(""), 0};
  EXPECT_EQ(closed_polygon_points({nan, b, c, nan})->size(), 4u);
}

TEST(NativeStroke, MappedPointsKeepOrderAndReportTheSlot) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  // Each coordinate is a whole part and a fraction; whole 1 is 100000 and whole 2 is 200000, the
  // same points as the packed list below.
  const NativePoint points[] = {{{1, 0}, {2, 0}}, {{0, 0}, {0, 0}}};
  const auto mapped = map_native_points(points, frame, 0);
  ASSERT_TRUE(mapped);
  EXPECT_EQ(*mapped, (PointList{{10.000000252621255, 19.999747883986856}, {0.0, -0.00025262125564040616}}));
  const NativeIntPoint packed[] = {{100000, 200000}, {0, 0}};
  EXPECT_EQ(*map_native_points(packed, frame, 0), *mapped);

  NativeShapeFrame huge = frame;
  // The product 1e305 is still finite as a double but too large for single precision, so the first
  // point already fails.
  huge.xx = 1e300;
  huge.flip_y = false;
  const auto failed = map_native_points(packed, huge, 9);
  ASSERT_FALSE(failed);
  const auto& appearance = std::get<SourceRenderError::UnsupportedAppearance>(failed.error().kind);
  EXPECT_EQ(appearance.slot, 9u);
  EXPECT_EQ(appearance.reason, "nonfinite_derived_value");
}

TEST(NativeCoordinates, CoordinatesWrapAndCastsSaturate) {
  EXPECT_EQ(native_coordinate(7, 25000), 725000);
  // Whole part and fraction carry their own signs: -100000 - 50000 is -150000.
  EXPECT_EQ(native_coordinate(-1, -50000), -150000);
  // 30000 whole units leave the 32-bit range and wrap before they are widened.
  EXPECT_EQ(native_coordinate(30000, 0), static_cast<std::int32_t>(3000000000u));
  EXPECT_LT(native_coordinate(30000, 0), 0);
  // Only the low 32 bits of the whole part count, and here they are 1.
  EXPECT_EQ(native_coordinate(0x1'0000'0001LL, 0), 100000);

  EXPECT_EQ(saturating_i32(std::nan("")), 0);
  EXPECT_EQ(saturating_i32(1e30), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturating_i32(-1e30), std::numeric_limits<std::int32_t>::min());
  // The cast cuts toward zero, so -2.9 gives -2 and not -3.
  EXPECT_EQ(saturating_i32(-2.9), -2);
  // The fraction is cut before the range matters: the value is above the largest 32-bit integer
  // and still yields it.
  EXPECT_EQ(saturating_i32(2147483647.9), 2147483647);
  EXPECT_EQ(saturating_i64(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_round_i32(2.5), 3);

  EXPECT_EQ(wire_pen_width(0), 0);
  // Class 3 is 50 mil for a wire, at 10000 native units per mil; the bus widths below are larger,
  // 70 mil for the same class.
  EXPECT_EQ(wire_pen_width(3), 500000);
  EXPECT_EQ(bus_pen_width(0), 200000);
  EXPECT_EQ(bus_pen_width(3), 700000);
}

}  // namespace
}  // namespace norvex::schematic
