/*
 * Checks the integer subdivision point by point, the scaling of paint costs, and the number of
 * commands a record produces. The subdivision tests work directly on a point buffer, while the
 * record test sends shrinking versions of one record through a single sink and counts the
 * accumulated commands.
 */
#include "schematic/painters/source_bezier_native/native_bezier.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/painters/source_nontext_native/native_paint_costs.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;

BezierPointBuffer flattened(const std::array<NativeIntPoint, 4>& control) {
  BezierPointBuffer buffer;
  buffer.points[0] = control[0];
  buffer.count = 1;
  EXPECT_TRUE(subdivide_cubic_bezier(buffer, control, 5));
  return buffer;
}

TEST(NativeBezier, SubdivisionRoundsEveryMidpointTowardZero) {
  const BezierPointBuffer buffer = flattened({{{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}}});
  ASSERT_EQ(buffer.count, 33u);
  // Slot 16 is the midpoint of the first round, and the others carry the truncation of up to five
  // rounds. The curve is symmetric but the rounding is not: slots 15 and 17 have x values 45317
  // and 54680, which sum to 99997 and not 100000.
  const std::vector<std::pair<std::size_t, NativeIntPoint>> expected = {
      {0, {0, 0}},          {1, {286, 9081}},      {2, {1122, 17577}},   {3, {2471, 25487}},
      {4, {4296, 32812}},   {15, {45317, 74706}},  {16, {50000, 75000}}, {17, {54680, 74706}},
      {30, {98876, 17577}}, {31, {99712, 9081}},   {32, {100000, 0}}};
  for (const auto& [slot, point] : expected) EXPECT_EQ(buffer.points[slot], point) << slot;

  // Half of 0 + 1 truncates to 0 in each round, so only the end point, which is copied and not
  // computed, keeps its 1.
  const BezierPointBuffer late = flattened({{{0, 0}, {0, 0}, {0, 0}, {1, 1}}});
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(late.points[i], (NativeIntPoint{0, 0})) << i;
  EXPECT_EQ(late.points[32], (NativeIntPoint{1, 1}));
  // Toward zero, not toward negative infinity.
  // One round from (-3, 3) thrice to (0, 0): the midpoint of (-3, 3) and (-2, 2) is (-2, 2).
  BezierPointBuffer once;
  once.count = 1;
  // In x, the last pair gives -3 / 2 = -1, then (-3 - 1) / 2 = -2, then (-3 - 2) / 2 = -2.
  // Rounding down would give -2, -3 and -3 instead.
  ASSERT_TRUE(subdivide_cubic_bezier(once, {{{-3, 3}, {-3, 3}, {-3, 3}, {0, 0}}}, 1));
  EXPECT_EQ(once.count, 3u);
  EXPECT_EQ(once.points[1], (NativeIntPoint{-2, 2}));
  EXPECT_EQ(once.points[2], (NativeIntPoint{0, 0}));

  // A buffer that cannot take the points is left as it was.
  BezierPointBuffer full = buffer;
  EXPECT_FALSE(subdivide_cubic_bezier(full, {{{0, 0}, {0, 0}, {0, 0}, {1, 1}}}, 1));
  EXPECT_EQ(full.count, 33u);
}

TEST(NativeBezier, ScaledCostsMultiplyEachCounter) {
  const PaintCost cost{2, 33, 7, 5};
  EXPECT_EQ(*scale_paint_cost(cost, 0), PaintCost{});
  EXPECT_EQ(*scale_paint_cost(cost, 1), cost);
  EXPECT_EQ(*scale_paint_cost(cost, 3), (PaintCost{6, 99, 21, 15}));
  // The factor is 2^63, so the first counter alone would reach 2 * 2^63 = 2^64, one more than 64
  // bits hold.
  const auto overflow = scale_paint_cost(cost, UINT64_MAX / 2 + 1);
  EXPECT_EQ(render_outcome(overflow), "limit geometry_command_limit");
}

TEST(NativeBezier, RecordsDrawOneCommandPerWholeSegment) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  sch::BezierRecord bezier;
  for (int i = 0; i < 7; ++i) bezier.shape.vertices.push_back({{i * 10, 0}, {(i % 2) * 10, 0}});
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::Bezier);
  ASSERT_EQ(render_outcome(paint_native_bezier(1, bezier, frame, 0, sink)), "");
  auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 2u);
  const auto& second = std::get<paint_ir::DrawLines>(drawn[1].kind);
  EXPECT_EQ(second.points_mil.size(), 33u);
  // Neighbouring segments share a vertex, so the second polyline starts exactly where the first
  // ends.
  EXPECT_EQ(second.points_mil.front(), std::get<paint_ir::DrawLines>(drawn[0].kind).points_mil.back());

  // The sink keeps its earlier commands: two from seven vertices, one from six, and two straight
  // segments from three vertices make the five expected below.
  bezier.shape.vertices.resize(6);
  ASSERT_EQ(render_outcome(paint_native_bezier(1, bezier, frame, 0, sink)), "");
  bezier.shape.vertices.resize(3);
  ASSERT_EQ(render_outcome(paint_native_bezier(1, bezier, frame, 0, sink)), "");
  drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_EQ(std::get<paint_ir::DrawLines>(drawn[4].kind).points_mil.size(), 2u);
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

}  // namespace
}  // namespace norvex::schematic
