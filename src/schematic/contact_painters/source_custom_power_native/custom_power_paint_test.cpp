/*
 * Checks what paint_custom_power leaves in the sink when it is given children directly, without a
 * view. Small builders make coloured lines and polygons, and the tests count source groups and
 * read back colours and error texts. The sink is opened for a PowerPort record, and several calls
 * may draw into the same one, so counts cover everything drawn so far.
 */
#include "schematic/contact_painters/source_custom_power_native/custom_power_paint.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;
using V = sch::SchRecordVariant;

// The low byte of the colour is red: 0x0000FF is expected back as #ff0000ff. A line without a
// colour would be refused.
sch::SchRecord coloured_line(std::uint32_t color) {
  sch::LineRecord line;
  line.corner = {{10, 0}, {0, 0}};
  line.graphical.color.value = color;
  return sch::SchRecord::make<V::Line>(line);
}

// Puts the vertices one whole unit apart on the x axis, so the count alone decides how the polygon
// is drawn. Both colours are set because the painter refuses a polygon that lacks either.
sch::SchRecord coloured_polygon(std::size_t vertices) {
  sch::PolygonRecord polygon;
  for (std::size_t i = 0; i < vertices; ++i) polygon.shape.vertices.push_back({{static_cast<std::int64_t>(i), 0}, {0, 0}});
  polygon.shape.graphical.color.value = 0x0000FF;
  polygon.shape.graphical.area_color.value = 0x00FF00;
  return sch::SchRecord::make<V::Polygon>(polygon);
}

// Counts only groups that have the Source role and carry no source, so other groups in the sink do
// not disturb the number.
std::size_t source_groups(const PaintSink& sink) {
  std::size_t groups = 0;
  for (const auto& command : sink.commands()) {
    if (const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind)) {
      if (group->role == paint_ir::PaintGroupKind::Source && !group->source) ++groups;
    }
  }
  return groups;
}

TEST(CustomPowerPaint, EachChildDrawsInAGroupOfItsOwn) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::PowerPort);
  // No children is a success and opens no group, so the count after the next call comes from its
  // three children alone.
  ASSERT_EQ(render_outcome(paint_custom_power({}, 0, 0, frame, sink)), "");
  EXPECT_EQ(source_groups(sink), 0u);
  std::vector<sch::SchRecord> children;
  children.push_back(coloured_line(0x0000FF));
  children.push_back(coloured_polygon(1));
  children.push_back(coloured_polygon(2));
  ASSERT_EQ(render_outcome(paint_custom_power(children, 0, 0, frame, sink)), "");
  // The one-vertex polygon left no group behind.
  EXPECT_EQ(source_groups(sink), 2u);
  // The two-vertex polygon arrives as DrawLines, like the line before it, and the one-vertex
  // polygon adds no command: three children, two commands.
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(std::get<paint_ir::DrawLines>(drawn[0].kind).stroke.color, "#ff0000ff");
  EXPECT_FALSE(std::get<paint_ir::DrawLines>(drawn[1].kind).source.has_value());
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

// A mask byte of 1 with the dim colour 0xFFFFFF turns the red strokes of both the line and the
// polygon into the same grey, #bfbfbfff.
TEST(CustomPowerPaint, AMaskedPortDrawsInTheDimmedDimColour) {
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::PowerPort);
  std::vector<sch::SchRecord> children;
  children.push_back(coloured_line(0x0000FF));
  children.push_back(coloured_polygon(3));
  ASSERT_EQ(render_outcome(paint_custom_power(children, 1, 0xFFFFFF, NativeShapeFrame::standard(), sink)), "");
  for (const auto& command : drawn_commands(sink)) {
    if (const auto* line = std::get_if<paint_ir::DrawLines>(&command.kind)) EXPECT_EQ(line->stroke.color, "#bfbfbfff");
    if (const auto* polygon = std::get_if<paint_ir::DrawPolygons>(&command.kind)) {
      // Only stroke paints are compared; a polygon command that holds a fill is passed over.
      if (const auto* stroke = std::get_if<paint_ir::StrokePaint>(&polygon->paint)) EXPECT_EQ(stroke->stroke.color, "#bfbfbfff");
    }
  }
  // The two refusals come at different stages. A default LineRecord has no colour, which is
  // noticed only when the child is painted inside its group, while the Arc is refused by the kind
  // check before any group opens.
  std::vector<sch::SchRecord> uncoloured;
  uncoloured.push_back(sch::SchRecord::make<V::Line>(sch::LineRecord{}));
  EXPECT_EQ(render_outcome(paint_custom_power(uncoloured, 0, 0, NativeShapeFrame::standard(), sink)),
            "geometry custom Line color absent");
  std::vector<sch::SchRecord> foreign;
  foreign.push_back(sch::SchRecord::make<V::Arc>(sch::ArcRecord{}));
  EXPECT_EQ(render_outcome(paint_custom_power(foreign, 0, 0, NativeShapeFrame::standard(), sink)),
            "source native custom Power projection differs");
}

}  // namespace
}  // namespace norvex::schematic
