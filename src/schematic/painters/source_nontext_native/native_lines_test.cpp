/*
 * Draws small wires, buses, bus entries and line records into a sink and reads the commands back.
 * Results are compared as text, where an empty string means success. Successive calls in a test
 * share one sink, so command counts accumulate and depend on the order of the calls.
 * finish_and_validate takes the sink over and therefore comes last.
 */
#include "schematic/painters/source_nontext_native/native_lines.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::painter_sink;
using painter_testing::render_outcome;
using V = sch::SchRecordVariant;

// Wires and buses carry the same WireData, so one builder serves both; any variant other than Wire
// yields a Bus.
sch::SchRecord wire_of(std::vector<NativePoint> vertices, std::int8_t width_class, V variant = V::Wire) {
  sch::WireData wire;
  wire.vertices = std::move(vertices);
  wire.line_width = width_class;
  return variant == V::Wire ? sch::SchRecord::make<V::Wire>(wire) : sch::SchRecord::make<V::Bus>(wire);
}

// Setting yx to 0.5 is enough for emit_native_segments to answer unsupported_native_shape_frame.
NativeShapeFrame unsupported_frame() {
  NativeShapeFrame frame = NativeShapeFrame::standard();
  frame.yx = 0.5;
  return frame;
}

TEST(NativeLines, ConnectionBodiesAreOnePolylineWithTheClassPen) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  PaintSink sink = painter_sink(paint_ir::PaintRecordKind::Wire);
  const std::vector<NativePoint> path = {{{0, 0}, {0, 0}}, {{10, 0}, {0, 0}}, {{10, 0}, {10, 0}}};
  ASSERT_EQ(render_outcome(emit_connection_body_line(5, wire_of(path, 0), frame, sink, 0x0000FF)), "");
  // The lowest byte of a colour is red and the top byte is dropped, so 0xFF000080 becomes
  // #800000ff.
  ASSERT_EQ(render_outcome(emit_connection_body_line(5, wire_of(path, 3, V::Bus), frame, sink, 0xFF000080)), "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 2u);
  const auto& wire = std::get<paint_ir::DrawLines>(drawn[0].kind);
  EXPECT_EQ(wire.points_mil.size(), 3u);
  EXPECT_EQ(wire.stroke.color, "#ff0000ff");
  // Width class 0 maps to a zero width, while the realized width stays positive.
  EXPECT_EQ(wire.stroke.transformed_width_mil, 0.0);
  EXPECT_EQ(wire.stroke.realized_width_mil, 0.15625000394720712);
  EXPECT_EQ(wire.source, sink.current_group_source());
  const auto& bus = std::get<paint_ir::DrawLines>(drawn[1].kind);
  EXPECT_EQ(bus.stroke.color, "#800000ff");
  // Width class 3 is compared with the frame's own mapping of a 700000-unit pen, so the expected
  // value follows the frame and not a literal.
  EXPECT_EQ(bus.stroke.transformed_width_mil, frame.map_pen_width(0, 700000)->transformed_width_mil);
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

TEST(NativeLines, ShortPathsDrawNothingAndUnderlinesAreRefused) {
  PaintSink sink = painter_sink();
  // A frame that would be refused shows that paths of zero or one vertex return before the frame
  // is examined.
  const NativeShapeFrame bad = unsupported_frame();
  EXPECT_EQ(render_outcome(emit_connection_body_line(1, wire_of({}, 0), bad, sink, 0)), "");
  EXPECT_EQ(render_outcome(emit_connection_body_line(1, wire_of({{{1, 0}, {1, 0}}}, 0), bad, sink, 0)), "");
  EXPECT_TRUE(drawn_commands(sink).empty());

  sch::WireData underlined;
  underlined.vertices = {{{0, 0}, {0, 0}}, {{1, 0}, {0, 0}}};
  // Setting an underline colour gets the whole wire refused, with slot 7 carried into the text.
  underlined.underline_color = 0x00FF00;
  EXPECT_EQ(render_outcome(emit_connection_body_line(7, sch::SchRecord::make<V::Wire>(underlined),
                                                     NativeShapeFrame::standard(), sink, 0)),
            "appearance 7 unsupported_direct_wire_underline");
  EXPECT_EQ(render_outcome(emit_connection_body_line(7, sch::SchRecord::make<V::Line>(sch::LineRecord{}),
                                                     NativeShapeFrame::standard(), sink, 0)),
            "source connection body slot has a different family");
  sch::BusEntryRecord entry;
  entry.corner = {{10, 0}, {10, 0}};
  ASSERT_EQ(render_outcome(emit_connection_body_line(7, sch::SchRecord::make<V::BusEntry>(entry),
                                                     NativeShapeFrame::standard(), sink, 0)),
            "");
  // Index 0 holds the bus entry, as neither refusal above may leave a command behind.
  EXPECT_EQ(std::get<paint_ir::DrawLines>(drawn_commands(sink).at(0).kind).points_mil.size(), 2u);
}

TEST(NativeLines, SegmentsAreOneCommandPerPair) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  PaintSink sink = painter_sink();
  const std::vector<NativePoint> points = {{{0, 0}, {0, 0}}, {{10, 0}, {0, 0}}, {{10, 0}, {10, 0}}};
  // Three points give two commands, one for each neighbouring pair; the two arguments of 1 lead to
  // the ten-mil pen and the 2, 2 dash.
  ASSERT_EQ(render_outcome(emit_native_segments(2, frame, points, 1, 1, 0, sink)), "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 2u);
  const auto& first = std::get<paint_ir::DrawLines>(drawn[0].kind);
  const auto& second = std::get<paint_ir::DrawLines>(drawn[1].kind);
  EXPECT_EQ(first.points_mil[1], second.points_mil[0]);
  EXPECT_EQ(first.stroke.dash_values, (paint_ir::NumberList{2, 2}));
  EXPECT_EQ(first.stroke.transformed_width_mil, 10.000000252621255);

  // One point draws nothing but still meets the frame test.
  EXPECT_EQ(render_outcome(emit_native_segments(2, frame, std::span(points).first(1), 0, 0, 0, sink)), "");
  EXPECT_EQ(render_outcome(emit_native_segments(2, unsupported_frame(), std::span(points).first(1), 0, 0, 0, sink)),
            "appearance 2 unsupported_native_shape_frame");

  sch::LineRecord line;
  line.corner = {{5, 0}, {5, 0}};
  ASSERT_EQ(render_outcome(paint_native_line_record(2, line, frame, 0, sink)), "");
  // Two segments plus this one record; the single-point calls in between added nothing.
  EXPECT_EQ(drawn_commands(sink).size(), 3u);
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

}  // namespace
}  // namespace norvex::schematic
