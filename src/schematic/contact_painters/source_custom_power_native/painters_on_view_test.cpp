// The painters as the page walk calls them, on an admitted view: each refuses a view that is not
// admitted and a slot that holds another family, and draws the record at its slot otherwise.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/painters/source_arc_bounds_native/native_arc_bounds.hpp"
#include "schematic/contact_painters/source_custom_power_native/custom_power_paint.hpp"
#include "schematic/contact_painters/source_junction_native/native_junction.hpp"
#include "schematic/painters/source_nontext_native/native_lines.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_nontext_native/native_shapes.hpp"
#include "schematic/painters/source_polygon_native/native_polygon.hpp"
#include "schematic/painters/source_polyline_decorated_native/decorated_polyline.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"
#include "schematic/painters/source_wire_mask_native/native_wire_mask.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::render_outcome;
using V = sch::SchRecordVariant;

// Slot 0 holds the sheet and slot 1 the Arc, so the slots 4, 5 and 7 used below lie past the end.
// An absent slot and a slot of another family give different texts, and each painter words them in
// its own way.
TEST(PaintersOnView, EachRefusesAnUnadmittedViewAndAnotherFamily) {
  auto page = testing::TestPage::make({V::Arc});
  PaintSink sink = painter_testing::painter_sink();
  // Slot 1 holds an Arc: every other family's painter refuses it.
  EXPECT_EQ(render_outcome(emit_connection_body_line(1, page->view, sink, 0)),
            "source connection body slot has a different family");
  EXPECT_EQ(render_outcome(emit_connection_body_line(5, page->view, sink, 0)), "source connection slot absent");
  EXPECT_EQ(render_outcome(paint_native_line_record(1, page->view, 0, sink)), "source line source kind differs");
  EXPECT_EQ(render_outcome(paint_native_polygon(1, page->view, 0, 0, sink)), "source polygon source kind differs");
  EXPECT_EQ(render_outcome(paint_decorated_polyline(1, page->view, 0, sink)),
            "source decorated polyline source kind differs");
  EXPECT_EQ(render_outcome(paint_masked_wire(1, page->view, {}, std::nullopt, {0, 0}, sink)),
            "source masked wire source family differs");
  EXPECT_EQ(render_outcome(paint_masked_wire(7, page->view, {}, std::nullopt, {0, 0}, sink)),
            "source masked wire source slot is absent");
  EXPECT_EQ(render_outcome(paint_native_shape(1, page->view, sink, 0, 0)),
            "appearance 1 unsupported_direct_native_shape_source");
  EXPECT_EQ(render_outcome(paint_native_shape(4, page->view, sink, 0, 0)), "source shape slot is absent");
  EXPECT_EQ(render_outcome(prepare_arc_bounds(4, page->view)), "source arc bounds source is absent");
  // The bounds are prepared from the intact view because the arc painters take them as an
  // argument. They are used again below, where the refusal must then come from the view and not
  // from missing bounds.
  const auto bounds = prepare_arc_bounds(1, page->view);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(render_outcome(paint_native_elliptical_arc(1, page->view, 0, *bounds, sink)),
            "source prepared elliptical arc source family differs");

  // The copy's mask table is cut to one byte while the page has two slots. Only the copy's span
  // changes; the page and its own view stay as they were.
  SourceView broken = page->view;
  broken.masked = broken.masked.first(1);
  // Slot 1 still holds an Arc, yet the line, polygon and polyline painters now report the view
  // instead of the family. This pins the order of their checks: table lengths first, then the
  // record's kind.
  const std::string refused = "source view admission length or root differs";
  EXPECT_EQ(render_outcome(emit_connection_body_line(1, broken, sink, 0)), refused);
  EXPECT_EQ(render_outcome(paint_native_line_record(1, broken, 0, sink)), refused);
  EXPECT_EQ(render_outcome(paint_native_shape(1, broken, sink, 0, 0)), refused);
  // This painter accepts the family in slot 1, so the shortened table is the only reason left to
  // refuse.
  EXPECT_EQ(render_outcome(paint_native_arc(1, broken, sink, 0, *bounds)), refused);
  EXPECT_EQ(render_outcome(prepare_arc_bounds(1, broken)), refused);
  EXPECT_EQ(render_outcome(paint_native_polygon(1, broken, 0, 0, sink)), refused);
  EXPECT_EQ(render_outcome(paint_decorated_polyline(1, broken, 0, sink)), refused);
  EXPECT_EQ(render_outcome(paint_masked_wire(1, broken, {}, std::nullopt, {0, 0}, sink)), refused);
  EXPECT_EQ(render_outcome(paint_junctions_at(1, broken, {}, {}, {}, sink)), refused);
  // The same sink went through all the calls above, so one look at the end shows that no refusal
  // left a drawing command behind.
  EXPECT_TRUE(painter_testing::drawn_commands(sink).empty());
}

// The slot comes from page->add and is passed on as returned, so the test does not depend on where
// the page puts new records.
TEST(PaintersOnView, TheRecordAtTheSlotIsDrawn) {
  auto page = testing::TestPage::make({});
  sch::PolygonRecord polygon;
  polygon.shape.vertices = {{{0, 0}, {0, 0}}, {{10, 0}, {0, 0}}, {{10, 0}, {10, 0}}};
  const Slot slot = page->add(sch::SchRecord::make<V::Polygon>(polygon));
  PaintSink sink = painter_testing::painter_sink(paint_ir::PaintRecordKind::Polygon);
  // The two zeros are the line and area colours. This overload receives them from its caller, so
  // the record needs none of its own, unlike the children of a custom power port.
  ASSERT_EQ(render_outcome(paint_native_polygon(slot, page->view, 0, 0, sink)), "");
  EXPECT_EQ(painter_testing::drawn_commands(sink).size(), 1u);
}

// The colour is required here: paint_custom_power refuses a Line child that has none, and the
// drawing checks below would then fail.
sch::SchRecord custom_child_line() {
  sch::LineRecord line;
  line.corner = {{10, 0}, {0, 0}};
  line.graphical.color.value = 0x0000FF;
  return sch::SchRecord::make<V::Line>(line);
}

// Slot 1 is the PowerPort, slot 2 the Arc, and slot 3 is the first one past the end. The child is
// passed beside the view and has no slot in it.
TEST(PaintersOnView, CustomPowerDrawsFromTheViewsPort) {
  auto page = testing::TestPage::make({V::PowerPort, V::Arc});
  std::vector<sch::SchRecord> children;
  children.push_back(custom_child_line());
  PaintSink sink = painter_testing::painter_sink(paint_ir::PaintRecordKind::PowerPort);
  // A port without imported children is no custom power port.
  EXPECT_EQ(render_outcome(paint_custom_power(children, 1, page->view, 0, sink)),
            "source native custom Power projection differs");
  // The table is indexed by slot, so it gets one entry per slot. The painter reads it through the
  // view's document, so the same page->view sees the change.
  page->document.custom_power.resize(page->document.slot_count());
  page->document.custom_power[1] = source_document::ImportedCustomPower{};
  // The Arc's slot is marked as custom too, so that its refusal below can only come from the
  // record's kind and not from a missing import entry.
  page->document.custom_power[2] = source_document::ImportedCustomPower{};
  EXPECT_EQ(render_outcome(paint_custom_power(children, 2, page->view, 0, sink)),
            "source native custom Power projection differs");
  // Slot 3 equals the slot count, the smallest value that the range check refuses; it is reported
  // as absent before any table is indexed with it.
  EXPECT_EQ(render_outcome(paint_custom_power(children, 3, page->view, 0, sink)), "source custom Power owner is absent");
  ASSERT_EQ(render_outcome(paint_custom_power(children, 1, page->view, 0, sink)), "");
  EXPECT_EQ(painter_testing::drawn_commands(sink).size(), 1u);

  // A masked port draws its children in the dimmed dim colour.
  std::vector<std::uint8_t> masked(page->view.masked.begin(), page->view.masked.end());
  // The byte belongs to the port's slot; the child has no byte of its own and takes this one.
  masked[1] = 1;
  SourceView masked_view = page->view;
  masked_view.masked = masked;
  ASSERT_EQ(render_outcome(paint_custom_power(children, 1, masked_view, 0x000000, sink)), "");
  // The sink still holds the unmasked line from the first successful call, so the masked one is
  // the last command. With a dim colour of 0 the red line becomes #404040ff.
  const auto drawn = painter_testing::drawn_commands(sink);
  EXPECT_EQ(std::get<paint_ir::DrawLines>(drawn.back().kind).stroke.color, "#404040ff");
  EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "");
}

}  // namespace
}  // namespace norvex::schematic
