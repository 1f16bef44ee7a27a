/*
 * Paints small polygons into a test sink and inspects the commands that come out. The cases cover
 * the order of fill and outline, the colours and width they carry, and what is drawn for one, two
 * and three vertices. A sink keeps its commands between calls, so later counts include earlier
 * paints. finish_and_validate takes the sink by move and therefore comes last.
 */
#include "schematic/painters/source_polygon_native/native_polygon.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;

sch::PolygonRecord polygon_of(std::vector<NativePoint> vertices, bool solid, bool transparent) {
  sch::PolygonRecord polygon;
  polygon.shape.vertices = std::move(vertices);
  polygon.is_solid = solid;
  polygon.transparent = transparent;
  polygon.line_width = 1;
  return polygon;
}

// A non-zero yx makes the frame one that the painter refuses, which shows whether a call got as
// far as using it.
NativeShapeFrame skewed_polygon_frame() {
  NativeShapeFrame frame = NativeShapeFrame::standard();
  frame.yx = 1;
  return frame;
}

// The first pair of each point is x and the second is y, so these are the corners of a right
// triangle: (0, 0), (10, 0) and (10, 10).
const NativePoint kA{{0, 0}, {0, 0}}, kB{{10, 0}, {0, 0}}, kC{{10, 0}, {10, 0}};

TEST(NativePolygon, SolidPolygonsAreFilledThenOutlinedWithoutTheClosingRepeat) {
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::Polygon);
  ASSERT_EQ(render_outcome(paint_native_polygon(1, polygon_of({kA, kB, kC, kA}, true, true), NativeShapeFrame::standard(),
                                                0x0000FF, 0x00FF00, sink)),
            "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 2u);
  const auto& fill = std::get<paint_ir::DrawPolygons>(drawn[0].kind);
  const auto& outline = std::get<paint_ir::DrawPolygons>(drawn[1].kind);
  const auto& brush = std::get<paint_ir::PolygonFill>(fill.paint);
  // The record is marked transparent, yet alpha stays ff because see_through is left at its
  // default of false. The native colour 0x00FF00 has green in its middle byte.
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(brush.brush).color, "#00ff00ff");
  EXPECT_EQ(brush.fill_rule, paint_ir::PaintFillRule::Alternate);
  // Four vertices went in, the last repeating the first, and three come out.
  EXPECT_EQ(fill.figures_mil.at(0).size(), 3u);
  EXPECT_EQ(outline.figures_mil, fill.figures_mil);
  const auto& stroke = std::get<paint_ir::StrokePaint>(outline.paint).stroke;
  // Native colours hold red in the low byte, so 0x0000FF becomes a string that starts with ff.
  EXPECT_EQ(stroke.color, "#ff0000ff");
  EXPECT_EQ(stroke.transformed_width_mil, 10.000000252621255);
  EXPECT_EQ(stroke.dash_style, paint_ir::DashStyle::Solid);
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

TEST(NativePolygon, FewVerticesDrawLessOrNothing) {
  PaintSink sink = painter_sink();
  // One vertex returns before the frame is used, so the skewed frame does no harm; with two
  // vertices the same frame is refused.
  EXPECT_EQ(render_outcome(paint_native_polygon(1, polygon_of({kA}, true, false), skewed_polygon_frame(), 0, 0, sink)), "");
  EXPECT_EQ(render_outcome(paint_native_polygon(1, polygon_of({kA, kB}, true, false), skewed_polygon_frame(), 0, 0, sink)),
            "appearance 1 unsupported_native_shape_frame");
  EXPECT_TRUE(drawn_commands(sink).empty());
  ASSERT_EQ(render_outcome(paint_native_polygon(1, polygon_of({kA, kB}, true, false), NativeShapeFrame::standard(), 0, 0, sink)),
            "");
  ASSERT_EQ(drawn_commands(sink).size(), 1u);
  EXPECT_EQ(std::get<paint_ir::DrawLines>(drawn_commands(sink)[0].kind).points_mil.size(), 2u);
  ASSERT_EQ(render_outcome(paint_native_polygon(1, polygon_of({kA, kB, kC}, false, false), NativeShapeFrame::standard(), 0, 0, sink)),
            "");
  // The count is one line from the two-vertex polygon plus one outline; the triangle is not solid
  // and adds no fill.
  EXPECT_EQ(drawn_commands(sink).size(), 2u);
  // Three points that collapse to two after closure are no ring.
  EXPECT_EQ(render_outcome(paint_native_polygon(1, polygon_of({kA, kB, kA, kA}, false, false), NativeShapeFrame::standard(),
                                                0, 0, sink)),
            "");
  EXPECT_EQ(render_outcome(paint_native_polygon(1, polygon_of({kA, kA, kB}, false, false), NativeShapeFrame::standard(),
                                                0, 0, sink)),
            "");
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

}  // namespace
}  // namespace norvex::schematic
