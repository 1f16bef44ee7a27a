/*
 * Checks the boxes of circular and elliptical arcs, the refusals, and the single command drawn for
 * an elliptical arc. Records come from one builder with a fixed centre and radius, so expected
 * boxes can be written as offsets from shared constants. Refusals are compared as rendered text,
 * which pins the slot as well as the reason.
 */
#include "schematic/painters/source_arc_bounds_native/native_arc_bounds.hpp"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "sch/primitives/shape_records.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;
using V = sch::SchRecordVariant;

// The builder's location (10, 20) and radius 5 in native coordinates, at 100000 to the unit.
constexpr std::int32_t kCx = 1000000, kCy = 2000000, kR = 500000;

template <V Kind>
sch::SchRecord arc_record(double start, double end, std::int64_t secondary = 3) {
  sch::SchRecordAlternative<Kind> arc;
  arc.graphical.location = {{10, 0}, {20, 0}};
  arc.radius = {5, 0};
  arc.secondary_radius = {secondary, 0};
  arc.start_angle.value = start;
  arc.end_angle.value = end;
  return sch::SchRecord::make<Kind>(arc);
}

// A failed preparation is reported and yields an all-zero box, so the caller's comparison fails
// without reading a missing result.
std::array<std::int32_t, 4> box_of(const sch::SchRecord& record) {
  const auto bounds = prepare_arc_bounds(0, record);
  EXPECT_TRUE(bounds) << render_outcome(bounds);
  if (!bounds) return {};
  return {bounds->left, bounds->bottom, bounds->right, bounds->top};
}

TEST(NativeArcBounds, CircularArcBoxesFollowTheQuadrantsPassed) {
  using Box = std::array<std::int32_t, 4>;
  // The end at 90 degrees has a cosine that is only nearly zero in floating point; rounding brings
  // the left side to exactly kCx.
  EXPECT_EQ(box_of(arc_record<V::Arc>(0, 90)), (Box{kCx, kCy, kCx + kR, kCy + kR}));
  // 350 to 10 crosses 0 degrees: the right axis point joins the endpoints' box.
  const Box crossing = box_of(arc_record<V::Arc>(350, 10));
  EXPECT_EQ(crossing[2], kCx + kR);
  EXPECT_EQ(crossing[0], kCx + 492404);
  EXPECT_EQ(crossing[1], kCy - 86824);
  EXPECT_EQ(crossing[3], kCy + 86824);
  const Box circle{kCx - kR, kCy - kR, kCx + kR, kCy + kR};
  EXPECT_EQ(box_of(arc_record<V::Arc>(30, 30.0005)), circle);
  // 10 and 370 both draw the whole circle, so both get its box.
  EXPECT_EQ(box_of(arc_record<V::Arc>(10, 370)), circle);
  // 100 to 80 goes round through 180, 270 and 0 degrees but stops short of 90.
  EXPECT_EQ(box_of(arc_record<V::Arc>(100, 80)), (Box{kCx - kR, kCy - kR, kCx + kR, kCy + 492404}));
  // The right side comes from the start point here, and the other three from the boundaries at 90,
  // 180 and 270.
  EXPECT_EQ(box_of(arc_record<V::Arc>(0, 270)), (Box{kCx - kR, kCy - kR, kCx + kR, kCy + kR}));
  // 1e17 is finite and is refused while being normalized, whereas NaN is caught earlier; both give
  // the same text.
  EXPECT_EQ(render_outcome(prepare_arc_bounds(4, arc_record<V::Arc>(1e17, 0))), "appearance 4 unqualified_native_arc_bounds_angle");
  EXPECT_EQ(render_outcome(prepare_arc_bounds(4, arc_record<V::Arc>(std::nan(""), 0))),
            "appearance 4 unqualified_native_arc_bounds_angle");
  EXPECT_EQ(render_outcome(prepare_arc_bounds(4, sch::SchRecord::make<V::Line>(sch::LineRecord{}))),
            "source arc bounds source family differs");
  // The full-circle rule rewrites the stored angles too, not just the box.
  const auto stored = prepare_arc_bounds(0, arc_record<V::Arc>(30, 30.0005));
  EXPECT_EQ(stored->start_angle, 0.0);
  EXPECT_EQ(stored->end_angle, 360.0);
}

TEST(NativeArcBounds, EllipticalArcBoxesAlwaysHoldTheCentre) {
  using Box = std::array<std::int32_t, 4>;
  constexpr std::int32_t r2 = 300000;
  // The arc ends at 45 degrees, yet the box takes in the whole quadrant back to the centre.
  EXPECT_EQ(box_of(arc_record<V::EllipticalArc>(0, 45)), (Box{kCx, kCy, kCx + kR, kCy + r2}));
  // Raw angles: -30 to 45 reads as the first quadrant only.
  EXPECT_EQ(box_of(arc_record<V::EllipticalArc>(-30, 45)), (Box{kCx, kCy, kCx + kR, kCy + r2}));
  // The start is above the end and both lie in the right half, so the left side stays at the
  // centre.
  EXPECT_EQ(box_of(arc_record<V::EllipticalArc>(300, 60)), (Box{kCx, kCy - r2, kCx + kR, kCy + r2}));
  EXPECT_EQ(box_of(arc_record<V::EllipticalArc>(100, 200)), (Box{kCx - kR, kCy - r2, kCx, kCy + r2}));
}

TEST(NativeArcBounds, EllipticalArcsDrawOneArc) {
  // Kept in a variable because the bounds remember its address and painting compares it.
  const sch::SchRecord record = arc_record<V::EllipticalArc>(725, -30);
  auto bounds = prepare_arc_bounds(2, record);
  ASSERT_TRUE(bounds);
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::EllipticalArc);
  ASSERT_EQ(render_outcome(paint_native_elliptical_arc(2, record, NativeShapeFrame::standard(), 0, *bounds, sink)), "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 1u);
  const auto& arc = std::get<paint_ir::DrawArc>(drawn[0].kind);
  // 725 normalizes to 5 and -30 to 330, which leaves a sweep of 325.
  EXPECT_EQ(arc.start_degree, 5.0);
  EXPECT_EQ(arc.sweep_degree, 325.0);
  // Twice the radii, 1000000 and 600000 native units, come to 100 and 60 mil in the standard
  // frame.
  EXPECT_NEAR(arc.width_mil, 100, 1e-4);
  EXPECT_NEAR(arc.height_mil, 60, 1e-4);
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");

  // Collects the refused and empty calls below, so the last check can show that none of them left
  // a command behind.
  PaintSink other = painter_sink();
  NativeShapeFrame unflipped = NativeShapeFrame::standard();
  unflipped.flip_y = false;
  EXPECT_EQ(render_outcome(paint_native_elliptical_arc(2, record, unflipped, 0, *bounds, other)),
            "appearance 2 unsupported_native_font_frame");
  // A zero secondary radius succeeds even in the unflipped frame, which fixes the order of the two
  // checks.
  const sch::SchRecord flat = arc_record<V::EllipticalArc>(0, 90, 0);
  auto flat_bounds = prepare_arc_bounds(2, flat);
  EXPECT_EQ(render_outcome(paint_native_elliptical_arc(2, flat, unflipped, 0, *flat_bounds, other)), "");
  EXPECT_EQ(render_outcome(paint_native_elliptical_arc(3, record, NativeShapeFrame::standard(), 0, *bounds, other)),
            "source arc bounds belong to another source");
  // Changed after preparation, so the refusal has to come from the painting step's own
  // normalization.
  bounds->end_angle = 1e30;
  EXPECT_EQ(render_outcome(paint_native_elliptical_arc(2, record, NativeShapeFrame::standard(), 0, *bounds, other)),
            "appearance 2 unsupported_native_angle_normalization");
  EXPECT_TRUE(drawn_commands(other).empty());
}

}  // namespace
}  // namespace norvex::schematic
