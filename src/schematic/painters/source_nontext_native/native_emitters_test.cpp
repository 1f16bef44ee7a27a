/*
 * Checks the emitters and cost helpers directly, without any record: how closing points are
 * dropped, that each call adds one command, and that a filled shape costs as much as its two
 * parts.
 */
#include "schematic/painters/source_nontext_native/native_emitters.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;

TEST(NativeEmitters, FiguresLoseTheirClosingRepeats) {
  const MilPoint a{0, 0}, b{1, 0}, c{1, 1};
  struct Case {
    std::vector<MilPoint> points;
    std::size_t count;
  };
  // The rows cover both trimming rules: three distinct points lose all trailing repeats of the
  // first, fewer lose just one, and a last point that differs from the first is kept.
  for (const Case& k : std::initializer_list<Case>{{{a, b, c, a}, 3},
                                                   {{a, a, a, a}, 3},
                                                   {{a, b, a, a}, 3},
                                                   {{a, b, c, a, a, a, a}, 3},
                                                   {{a, b, c, b}, 4}}) {
    EXPECT_EQ(native_figure_point_count(k.points), k.count) << k.points.size();
  }
}

TEST(NativeEmitters, EachEmitterPushesOneCommand) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  PaintSink sink = painter_sink();
  const paint_ir::Stroke stroke = *native_pen_stroke(3, frame, 0x00FF00, 0);
  // The context holds references to the stroke, sink and frame, so these locals must outlive it.
  const ShapeEmitterContext context{3, 0x0000FF, stroke, sink, frame};
  ASSERT_EQ(render_outcome(emit_native_segment(context, {0, 0}, {100000, 0})), "");
  ASSERT_EQ(render_outcome(emit_native_circle(context, {500000, 500000}, 0, paint_ir::StrokePaint{stroke})), "");
  const NativeIntPoint arrow[] = {{150000, 0}, {-400000, 200000}, {-400000, -200000}, {150000, 0}};
  ASSERT_EQ(render_outcome(emit_native_polygon(context, arrow, native_color_fill(0x0000FF))), "");
  // Eight points are one more than kMaxEmitterPoints. The refusal must leave the sink untouched,
  // which the count of three commands below confirms.
  const NativeIntPoint too_many[8] = {};
  EXPECT_EQ(render_outcome(emit_native_polygon(context, too_many, native_color_fill(0))),
            "geometry native shape point count differs");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 3u);
  const auto& circle = std::get<paint_ir::DrawRoundedRectangle>(drawn[1].kind);
  EXPECT_EQ(circle.rect_mil[0], circle.rect_mil[2]);
  EXPECT_EQ(circle.radius_x_mil, 0.0);
  const auto& polygon = std::get<paint_ir::DrawPolygons>(drawn[2].kind);
  ASSERT_EQ(polygon.figures_mil.size(), 1u);
  // The arrow was given as four points with the first repeated at the end, so three are left.
  EXPECT_EQ(polygon.figures_mil[0].size(), 3u);
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(std::get<paint_ir::PolygonFill>(polygon.paint).brush).color, "#ff0000ff");
  // The sink is moved away here, so this check has to come last.
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

TEST(NativeEmitters, FilledShapeCostIsFillAndOutline) {
  PaintSink sink = painter_sink();
  const paint_ir::Stroke stroke = native_line_stroke("#000000ff", 0, 0);
  const PaintCost both = *filled_shape_cost(stroke, 0, 5, false, sink);
  const PaintCost fill = *polygon_paint_cost(5, native_color_fill(0), sink);
  const PaintCost outline = *polygon_paint_cost(5, paint_ir::StrokePaint{stroke}, sink);
  // The combined cost must equal the sum of separately priced fill and outline, otherwise a
  // painter's test up front would disagree with what the emitters charge.
  EXPECT_EQ(both, *add_paint_cost(fill, outline));
  EXPECT_EQ(both.commands, 2u);
  // The 5 has no effect for a circle: its geometry is twice that of one rounded rectangle.
  EXPECT_EQ(filled_shape_cost(stroke, 0, 5, true, sink)->geometry_points,
            rounded_rect_paint_cost(paint_ir::StrokePaint{stroke}, sink)->geometry_points * 2);
}

}  // namespace
}  // namespace norvex::schematic
