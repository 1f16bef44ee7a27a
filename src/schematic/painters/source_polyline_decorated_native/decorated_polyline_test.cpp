/*
 * Tests the geometry helpers for line ends first, then whole polylines painted through a sink. The
 * helpers give the direction of an end segment, the size unit, and the placed points of a shape;
 * the painting tests then check where those shapes appear among the commands. Within one polyline
 * the order is body segments, start shape, end shape, and the tests index commands by that order.
 * Where one test paints several polylines into the same sink, the counts add up.
 */
#include "schematic/painters/source_polyline_decorated_native/decorated_polyline.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/line_end_shapes.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;

sch::PolylineRecord polyline_of(std::vector<NativePoint> vertices, std::int64_t start, std::int64_t end) {
  sch::PolylineRecord polyline;
  polyline.shape.vertices = std::move(vertices);
  polyline.start_line_shape = start;
  polyline.end_line_shape = end;
  return polyline;
}

TEST(DecoratedPolyline, EndDirectionsPointAlongTheEndSegments) {
  struct Case {
    NativeIntPoint from, to;
    float angle;
  };
  // Angles grow from +x toward +y, so (0, 100) is 90. A direction below the x axis is wrapped to a
  // positive angle: (100, -100) gives 315 rather than -45.
  for (const Case c : std::initializer_list<Case>{{{0, 0}, {100, 0}, 0},
                                                  {{100, 0}, {0, 0}, 180},
                                                  {{0, 0}, {0, 100}, 90},
                                                  {{0, 100}, {0, 0}, 270},
                                                  {{0, 0}, {0, 0}, 0},
                                                  {{0, 0}, {100, 100}, 45},
                                                  {{0, 0}, {-100, 100}, 135},
                                                  {{0, 0}, {100, -100}, 315}}) {
    EXPECT_EQ(line_end_direction(c.from, c.to), c.angle) << c.to.x << "," << c.to.y;
  }
  // The last vertex is stored twice, so the previous point has to come from the first vertex. A
  // stored 10 becomes 1000000 in integer units, 100000 for each whole unit.
  const std::vector<NativePoint> repeated = {{{0, 0}, {0, 0}}, {{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}};
  const auto [previous, last] = last_segment_points(repeated);
  EXPECT_EQ(previous, (NativeIntPoint{0, 0}));
  EXPECT_EQ(last, (NativeIntPoint{0, 1000000}));
  // Two coincident vertices: the end is a zero-length segment pointing at 0, as the start is.
  const std::vector<NativePoint> coincident = {{{5, 0}, {5, 0}}, {{5, 0}, {5, 0}}};
  const auto [p, l] = last_segment_points(coincident);
  EXPECT_EQ(line_end_direction(p, l), 0.0f);
  EXPECT_EQ(line_end_unit(0, 0), 100000);
  // Shape size 3 multiplies by 4, so class 3 has a pen width of 500000; below, size 1 multiplies
  // by 2, which puts class 2 at 300000.
  EXPECT_EQ(line_end_unit(3, 3), 2000000);
  EXPECT_EQ(line_end_unit(2, 1), 600000);
}

TEST(DecoratedPolyline, OpenArrowPointsAreTheLocalShapeTurned) {
  const auto placed = place_line_end_points(0, {0, 0}, 0, 1, 100000);
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->count, 3u);
  // The barb lies four units back and four thirds of a unit to the side: 4 * 100000 = 400000, and
  // 133333.3 is cut to 133333. The tip stays on the given vertex.
  EXPECT_EQ(placed->points[0], (NativeIntPoint{-400000, 133333}));
  EXPECT_EQ(placed->points[1], (NativeIntPoint{0, 0}));
  EXPECT_EQ(placed->points[2], (NativeIntPoint{-400000, -133333}));
  const auto turned = place_line_end_points(0, {0, 0}, 180, 1, 100000);
  // Half a turn moves the barb from negative to positive x.
  EXPECT_GT(turned->points[0].x, 0);
  // An angle that is not a number is refused with an error naming the slot, here 2, instead of
  // yielding points.
  EXPECT_EQ(render_outcome(place_line_end_points(2, {0, 0}, std::nanf(""), 5, 100000)),
            "appearance 2 unsupported_native_polyline_cap_matrix");
}

TEST(DecoratedPolyline, BodySegmentsThenTheStartAndEndShapes) {
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::Polyline);
  const auto arrows = polyline_of({{{0, 0}, {0, 0}}, {{100, 0}, {0, 0}}}, 1, 1);
  ASSERT_EQ(render_outcome(paint_decorated_polyline(1, arrows, NativeShapeFrame::standard(), 0x0000FF, sink)), "");
  auto drawn = drawn_commands(sink);
  // One body segment comes first, then two barbs for each arrow: the start arrow holds indexes 1
  // and 2, the end arrow 3 and 4.
  ASSERT_EQ(drawn.size(), 5u);
  // The start arrow's tip is the first vertex, its barbs on the +x side (it points toward -x).
  const auto& start_barb = std::get<paint_ir::DrawLines>(drawn[1].kind);
  EXPECT_GT(start_barb.points_mil[0][0], start_barb.points_mil[1][0]);
  EXPECT_NEAR(start_barb.points_mil[1][0], 0, 1e-3);
  const auto& end_barb = std::get<paint_ir::DrawLines>(drawn[3].kind);
  EXPECT_LT(end_barb.points_mil[0][0], end_barb.points_mil[1][0]);
  // The last vertex is at x = 100, which is 1000 mil at 10 mil for each whole unit.
  EXPECT_NEAR(end_barb.points_mil[1][0], 1000, 1e-2);

  const auto square = polyline_of({{{0, 0}, {0, 0}}, {{10, 0}, {0, 0}}, {{10, 0}, {10, 0}}}, 0, 6);
  ASSERT_EQ(render_outcome(paint_decorated_polyline(1, square, NativeShapeFrame::standard(), 0, sink)), "");
  drawn = drawn_commands(sink);
  // Five commands remain from the arrows. This polyline adds two segments at 5 and 6, nothing for
  // start shape 0, and a fill and an outline for end shape 6 at 7 and 8.
  ASSERT_EQ(drawn.size(), 9u);
  EXPECT_EQ(std::get<paint_ir::DrawPolygons>(drawn[7].kind).figures_mil.at(0).size(), 4u);
  EXPECT_TRUE(std::holds_alternative<paint_ir::PolygonFill>(std::get<paint_ir::DrawPolygons>(drawn[7].kind).paint));
  EXPECT_TRUE(std::holds_alternative<paint_ir::StrokePaint>(std::get<paint_ir::DrawPolygons>(drawn[8].kind).paint));

  const auto circles = polyline_of({{{0, 0}, {0, 0}}, {{10, 0}, {0, 0}}}, 5, 4);
  ASSERT_EQ(render_outcome(paint_decorated_polyline(1, circles, NativeShapeFrame::standard(), 0, sink)), "");
  drawn = drawn_commands(sink);
  // Nine earlier commands, one body segment at 9, and four for the two end shapes. The end shape
  // follows the start shape, so its six-point figure is at 12.
  ASSERT_EQ(drawn.size(), 14u);
  EXPECT_EQ(std::get<paint_ir::DrawPolygons>(drawn[12].kind).figures_mil.at(0).size(), 6u);
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

TEST(DecoratedPolyline, ShortPolylinesDrawNothingAndLargeOnesFailWhole) {
  NativeShapeFrame skewed = NativeShapeFrame::standard();
  skewed.xy = 2;
  PaintSink sink = painter_sink();
  // A single vertex has no segment, so even with end shapes set the call succeeds without using
  // the skewed frame.
  EXPECT_EQ(render_outcome(paint_decorated_polyline(1, polyline_of({{{0, 0}, {0, 0}}}, 6, 6), skewed, 0, sink)), "");
  EXPECT_EQ(render_outcome(paint_decorated_polyline(1, polyline_of({{{0, 0}, {0, 0}}, {{1, 0}, {0, 0}}}, 0, 0), skewed, 0, sink)),
            "appearance 1 unsupported_native_shape_frame");
  // 30000 segments fit no budget of 50000 commands together with the ends: nothing is pushed.
  std::vector<NativePoint> long_path;
  // The points fill rows of 100, and no vertex repeats the one before it. 60000 vertices make
  // 59999 segments, so the body alone is above the limit of 50000 commands.
  for (int i = 0; i < 60000; ++i) long_path.push_back({{i % 100, 0}, {i / 100, 0}});
  EXPECT_EQ(render_outcome(paint_decorated_polyline(1, polyline_of(long_path, 6, 6), NativeShapeFrame::standard(), 0, sink)),
            "limit command_limit");
  // An empty sink shows that the cost was tested as a whole, not segment by segment until the
  // limit was reached.
  EXPECT_TRUE(drawn_commands(sink).empty());
}

}  // namespace
}  // namespace norvex::schematic
