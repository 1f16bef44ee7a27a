/*
 * Paints single shape and arc records into a sink and checks the colours, sizes, order and count
 * of the commands, or the refusal text. One record unit comes out as 10 mils in the standard
 * frame, which is where expected sizes such as 60 and 200 come from. draw_arc_record does the
 * repeated work of preparing matching bounds for an arc, while closed shapes go to
 * paint_native_shape directly.
 */
#include "schematic/painters/source_nontext_native/native_shapes.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;
using V = sch::SchRecordVariant;

sch::SchRecord ellipse(std::int64_t r1, std::int64_t r2, bool solid, bool transparent) {
  sch::EllipseRecord e;
  e.graphical.location = {{100, 0}, {100, 0}};
  e.radius = {r1, 0};
  e.secondary_radius = {r2, 0};
  e.is_solid = solid;
  e.transparent = transparent;
  return sch::SchRecord::make<V::Ellipse>(e);
}

// The box starts at x 10 and runs from 10 to 30 in y, so width 0 collapses it to a vertical line.
sch::SchRecord rectangle(std::int64_t width, std::int8_t style, bool solid, bool transparent) {
  sch::RectangleRecord r;
  r.graphical.location = {{10, 0}, {10, 0}};
  r.corner = {{10 + width, 0}, {30, 0}};
  r.line_style = style;
  r.is_solid = solid;
  r.transparent = transparent;
  return sch::SchRecord::make<V::Rectangle>(r);
}

// Passed with shapes that return as empty before the frame is read, which shows that the early
// return comes first.
NativeShapeFrame sheared_shape_frame() {
  NativeShapeFrame frame = NativeShapeFrame::standard();
  frame.xy = 1e-300;
  return frame;
}

// The reference points into drawn, which must outlive it; a missing index or another command kind
// throws and fails the test.
const paint_ir::DrawRoundedRectangle& rect_at(const std::vector<paint_ir::PaintCommand>& drawn, std::size_t i) {
  return std::get<paint_ir::DrawRoundedRectangle>(drawn.at(i).kind);
}

TEST(NativeShapes, SolidShapesAreFilledThenOutlined) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  PaintSink sink = painter_sink();
  // The record is marked transparent, yet see_through is left at false, so the fill stays at ff.
  ASSERT_EQ(render_outcome(paint_native_shape(1, ellipse(-3, 2, true, true), frame, sink, 0x0000FF, 0x00FF00)), "");
  auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(std::get<paint_ir::FillPaint>(rect_at(drawn, 0).paint).brush).color,
            "#00ff00ff");
  const auto& outline = rect_at(drawn, 1);
  const auto& stroke = std::get<paint_ir::StrokePaint>(outline.paint).stroke;
  EXPECT_EQ(stroke.color, "#ff0000ff");
  EXPECT_EQ(stroke.line_join, paint_ir::LineJoin::Round);
  // Radius -3 draws as 3: the corner radii are the half sizes, so the rectangle is the ellipse.
  EXPECT_NEAR(outline.rect_mil[2] - outline.rect_mil[0], 60, 1e-3);
  EXPECT_NEAR(outline.radius_x_mil, 30, 1e-4);
  EXPECT_NEAR(outline.radius_y_mil, 20, 1e-4);

  // Flat, dashed and not solid: the outline alone is added, which brings the count to 3.
  ASSERT_EQ(render_outcome(paint_native_shape(1, rectangle(0, 1, false, true), frame, sink, 0, 0)), "");
  drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 3u);
  const auto& dashed = std::get<paint_ir::StrokePaint>(rect_at(drawn, 2).paint).stroke;
  EXPECT_EQ(dashed.line_join, paint_ir::LineJoin::Miter);
  EXPECT_EQ(dashed.dash_values, (paint_ir::NumberList{2, 2}));
  EXPECT_EQ(rect_at(drawn, 2).rect_mil[0], rect_at(drawn, 2).rect_mil[2]);
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

TEST(NativeShapes, EmptyShapesDrawNothingAndOpaqueKindsStayOpaque) {
  PaintSink sink = painter_sink();
  EXPECT_EQ(render_outcome(paint_native_shape(1, ellipse(0, 2, true, false), sheared_shape_frame(), sink, 0, 0)), "");
  sch::RoundRectangleRecord flat;
  // Zero width with height 20 is enough to make a rounded rectangle empty.
  flat.corner = {{0, 0}, {20, 0}};
  EXPECT_EQ(render_outcome(paint_native_shape(1, sch::SchRecord::make<V::RoundRectangle>(flat), sheared_shape_frame(),
                                              sink, 0, 0)),
            "");
  EXPECT_TRUE(drawn_commands(sink).empty());
  sch::TextFrameRecord frame_box;
  frame_box.corner = {{20, 0}, {20, 0}};
  frame_box.is_solid = true;
  // Colour 0x102030 holds red in its lowest byte, hence 30 first in the text.
  ASSERT_EQ(render_outcome(paint_native_shape(1, sch::SchRecord::make<V::TextFrame>(frame_box),
                                              NativeShapeFrame::standard(), sink, 0, 0x102030)),
            "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(std::get<paint_ir::FillPaint>(rect_at(drawn, 0).paint).brush).color,
            "#302010ff");
  // A line record is no closed shape; the refusal carries slot 4.
  EXPECT_EQ(render_outcome(paint_native_shape(4, sch::SchRecord::make<V::Line>(sch::LineRecord{}),
                                              NativeShapeFrame::standard(), sink, 0, 0)),
            "appearance 4 unsupported_direct_native_shape_source");
}

TEST(NativeShapes, ArcAnglesNormaliseByWholeTurns) {
  struct Case {
    double angle;
    float normal;
  };
  // One added turn takes -30 to 330, two subtracted take 725 to 5; 360 is not folded to 0.
  for (const Case c : std::initializer_list<Case>{{-30, 330}, {725, 5}, {360, 360}, {0, 0}}) {
    EXPECT_EQ(*normalize_native_angle(0, c.angle), c.normal) << c.angle;
  }
  // Near 1e30 neighbouring floats lie far more than 360 apart, so a turn changes nothing; 1e300
  // does not fit a float at all.
  EXPECT_EQ(render_outcome(normalize_native_angle(6, 1e30)), "appearance 6 unsupported_native_angle_normalization");
  EXPECT_EQ(render_outcome(normalize_native_angle(6, 1e300)), "appearance 6 nonfinite_derived_value");
}

// The commands are copies, so they remain usable after the sink and record of draw_arc_record are
// gone.
struct ArcDrawing {
  std::vector<paint_ir::PaintCommand> drawn;
  std::string outcome;
};
ArcDrawing draw_arc_record(std::int64_t radius, double start, double end) {
  sch::ArcRecord arc;
  arc.graphical.location = {{100, 0}, {100, 0}};
  arc.radius = {radius, 0};
  const sch::SchRecord record = sch::SchRecord::make<V::Arc>(arc);
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::Arc);
  PreparedArcBounds bounds;
  // Address and position must match the record and slot 2 of the call below, or the arc is refused
  // before drawing.
  bounds.record = &record;
  bounds.position = 2;
  bounds.start_angle = start;
  bounds.end_angle = end;
  ArcDrawing result;
  result.outcome = render_outcome(paint_native_arc(2, record, NativeShapeFrame::standard(), sink, 0, bounds));
  result.drawn = drawn_commands(sink);
  // Runs after the commands were copied, since it moves the sink away.
  if (result.outcome.empty()) {
    EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
  }
  return result;
}

TEST(NativeShapes, ArcsSweepCounterClockwiseAndFullCirclesGetTheirOutline) {
  // Crossing zero: 10 minus 350 is -340, and one turn more makes 20. The drawing keeps a name
  // because arc refers into it.
  ArcDrawing wrap = draw_arc_record(10, 350, 10);
  ASSERT_EQ(wrap.outcome, "");
  ASSERT_EQ(wrap.drawn.size(), 1u);
  const auto& arc = std::get<paint_ir::DrawArc>(wrap.drawn[0].kind);
  EXPECT_EQ(arc.start_degree, 350.0);
  EXPECT_EQ(arc.sweep_degree, 20.0);
  EXPECT_NEAR(arc.width_mil, 200, 1e-3);
  EXPECT_EQ(arc.width_mil, arc.height_mil);

  // The outline comes first at index 0 and the arc second.
  ArcDrawing full = draw_arc_record(10, 0, 360);
  ASSERT_EQ(full.drawn.size(), 2u);
  EXPECT_NEAR(std::get<paint_ir::DrawRoundedRectangle>(full.drawn[0].kind).radius_x_mil, 100, 1e-3);
  EXPECT_EQ(std::get<paint_ir::DrawArc>(full.drawn[1].kind).sweep_degree, 360.0);
  // Equal angles count as a full circle: the arc has zero sweep, and the outline at index 0
  // supplies the circle.
  EXPECT_EQ(std::get<paint_ir::DrawArc>(draw_arc_record(10, 90, 90).drawn.at(1).kind).sweep_degree, 0.0);

  // Radius 0 on a full circle leaves only the zero-size outline; a negative one the circle of
  // its magnitude; on a plain arc neither draws.
  EXPECT_EQ(draw_arc_record(0, 0, 360).drawn.size(), 1u);
  ArcDrawing negative = draw_arc_record(-10, 0, 360);
  ASSERT_EQ(negative.drawn.size(), 1u);
  EXPECT_NEAR(std::get<paint_ir::DrawRoundedRectangle>(negative.drawn[0].kind).radius_x_mil, 100, 1e-3);
  EXPECT_TRUE(draw_arc_record(-10, 0, 90).drawn.empty());
}

TEST(NativeShapes, ArcBoundsMustBelongToTheRecord) {
  sch::ArcRecord arc;
  const sch::SchRecord record = sch::SchRecord::make<V::Arc>(arc);
  PaintSink sink = painter_sink();
  PreparedArcBounds bounds;
  bounds.record = &record;
  // Right record, wrong slot: 3 against 2.
  bounds.position = 3;
  EXPECT_EQ(render_outcome(paint_native_arc(2, record, NativeShapeFrame::standard(), sink, 0, bounds)),
            "source arc bounds belong to another source");
  const sch::SchRecord ellipse_record = ellipse(1, 1, false, false);
  // Now address and slot both match, so the call gets as far as the family test.
  bounds.record = &ellipse_record;
  bounds.position = 2;
  EXPECT_EQ(render_outcome(paint_native_arc(2, ellipse_record, NativeShapeFrame::standard(), sink, 0, bounds)),
            "source prepared arc source family differs");
}

}  // namespace
}  // namespace norvex::schematic
