/*
 * Checks which dots the junction tables and the style give, and how a visit counts its locations.
 * The dot tests put entries at one shared point, paint through dots_at and read the drawn commands
 * back in order, two for a dot: the fill, then the outline. The visit test holds its own sink, so
 * that it can go on painting once the limit is reached.
 */
#include "schematic/contact_painters/source_junction_native/native_junction.hpp"

#include <gtest/gtest.h>

#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;

constexpr NativeIntPoint kAt{1000000, 1000000};

// Red sits in the low byte, so the wire dot comes out red and the bus dot blue, and a fill colour
// tells the layer. The minimum radii keep their defaults.
JunctionStyle shown_style() {
  JunctionStyle style;
  style.wire_dot_color = 0x0000FF;
  style.bus_dot_color = 0xFF0000;
  style.wire_dots_shown = true;
  style.bus_dots_shown = true;
  return style;
}

// The commands are read out before the sink is moved into finish_and_validate.
std::vector<paint_ir::PaintCommand> dots_at(const JunctionTables& tables, const JunctionStyle& style) {
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::Wire);
  EXPECT_EQ(render_outcome(paint_junctions_at(0, NativeShapeFrame::standard(), kAt, tables, style, sink)), "");
  auto drawn = drawn_commands(sink);
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
  return drawn;
}

const paint_ir::DrawRoundedRectangle& dot_rect(const std::vector<paint_ir::PaintCommand>& drawn, std::size_t i) {
  return std::get<paint_ir::DrawRoundedRectangle>(drawn.at(i).kind);
}

TEST(NativeJunction, ThreeContactsGetAFilledDotWithAHairline) {
  JunctionTables tables;
  // The fields are width, count and manual mark: a count of 2 draws nothing, a count of 3 draws
  // the dot.
  tables.wire[{kAt.x, kAt.y}] = {1, 2, 0};
  EXPECT_TRUE(dots_at(tables, shown_style()).empty());
  tables.wire[{kAt.x, kAt.y}] = {1, 3, 0};
  const auto drawn = dots_at(tables, shown_style());
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(std::get<paint_ir::FillPaint>(dot_rect(drawn, 0).paint).brush).color,
            "#ff0000ff");
  const auto& outline = std::get<paint_ir::StrokePaint>(dot_rect(drawn, 1).paint).stroke;
  EXPECT_EQ(outline.transformed_width_mil, 0.0);
  EXPECT_EQ(outline.realized_width_mil, 0.15625000394720712);
  EXPECT_EQ(dot_rect(drawn, 0).rect_mil, dot_rect(drawn, 1).rect_mil);
  EXPECT_NEAR(dot_rect(drawn, 0).radius_x_mil, 10, 1e-4);
  EXPECT_NEAR(dot_rect(drawn, 0).rect_mil[2] - dot_rect(drawn, 0).rect_mil[0], 20, 1e-3);
}

TEST(NativeJunction, RadiiAndLayersFollowTheTablesAndTheStyle) {
  JunctionTables tables;
  tables.wire[{kAt.x, kAt.y}] = {0, 3, 0};
  tables.bus[{kAt.x, kAt.y}] = {0, 4, 0};
  JunctionStyle style = shown_style();
  auto drawn = dots_at(tables, style);
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(dot_rect(drawn, 0).radius_x_mil, 0.0);
  EXPECT_NEAR(dot_rect(drawn, 2).radius_x_mil, 20, 1e-4);
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(std::get<paint_ir::FillPaint>(dot_rect(drawn, 2).paint).brush).color,
            "#0000ffff");

  // 400000 native units are 40 mil, which lifts the wire radius from 0; a minimum of -1 leaves the
  // bus radius at 20 mil.
  style.minimum_wire_dot_radius = 400000;
  style.minimum_bus_dot_radius = -1;
  drawn = dots_at(tables, style);
  EXPECT_NEAR(dot_rect(drawn, 0).radius_x_mil, 40, 1e-4);
  EXPECT_NEAR(dot_rect(drawn, 2).radius_x_mil, 20, 1e-4);

  style.wire_dots_shown = false;
  EXPECT_EQ(dots_at(tables, style).size(), 2u);
  // Width 5 on the wire entry stops the bus dot too, while width 5 on the bus entry, below, still
  // leaves the wire dot.
  tables.wire[{kAt.x, kAt.y}] = {5, 3, 0};
  EXPECT_TRUE(dots_at(tables, shown_style()).empty());
  tables.wire[{kAt.x, kAt.y}] = {1, 3, 0};
  tables.bus[{kAt.x, kAt.y}] = {5, 4, 0};
  EXPECT_EQ(dots_at(tables, shown_style()).size(), 2u);
  // The bus entry still has width 5, so this shows the manual mark stopping the wire dot.
  tables.wire[{kAt.x, kAt.y}] = {1, 3, 1};
  EXPECT_TRUE(dots_at(tables, shown_style()).empty());
}

TEST(NativeJunction, AVisitHandlesAtMostSixteenThousandLocations) {
  JunctionTables tables;
  tables.wire[{kAt.x, kAt.y}] = {1, 3, 0};
  const JunctionStyle style = shown_style();
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  PaintSink sink = painter_sink();
  JunctionVisit visit;
  // Locations without a dot count as handled too.
  for (int i = 0; i < JunctionVisit::kMaxLocations; ++i) {
    ASSERT_EQ(render_outcome(visit.paint_at(0, frame, {i, 0}, tables, style, sink)), "");
  }
  EXPECT_EQ(visit.handled(), 16000);
  // A dot is due at kAt, yet the call past the limit succeeds without drawing it.
  EXPECT_EQ(render_outcome(visit.paint_at(0, frame, kAt, tables, style, sink)), "");
  EXPECT_TRUE(drawn_commands(sink).empty());
  JunctionVisit fresh;
  ASSERT_EQ(render_outcome(fresh.paint_at(0, frame, kAt, tables, style, sink)), "");
  EXPECT_EQ(drawn_commands(sink).size(), 2u);
}

}  // namespace
}  // namespace norvex::schematic
