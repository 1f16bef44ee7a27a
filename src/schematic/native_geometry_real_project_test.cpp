// The real board project's ten sheets: every geometric record (lines, polylines, rectangles,
// rounded rectangles, ellipses, arcs, elliptical arcs, polygons, Beziers, text-frame boxes,
// wires, buses, bus entries, manual junctions, and every power port's display text rule) draws
// by its own painter alone into a source group of a fresh sink, and the finished document
// passes the document checks. Nothing ordinary in these files may be refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/paint_validation/paint_ir_test_support.hpp"
#include "schematic/source_arc_bounds_native/native_arc_bounds.hpp"
#include "schematic/source_bezier_native/native_bezier.hpp"
#include "schematic/source_junction_native/native_junction.hpp"
#include "schematic/source_nontext_native/native_lines.hpp"
#include "schematic/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/source_nontext_native/native_shapes.hpp"
#include "schematic/source_polygon_native/native_polygon.hpp"
#include "schematic/source_polyline_decorated_native/decorated_polyline.hpp"
#include "schematic/source_power_native/power_primitives.hpp"
#include "schematic/source_wire_mask_native/native_wire_mask.hpp"

namespace norvex::schematic {
namespace {

namespace fs = std::filesystem;
using V = sch::SchRecordVariant;
using paint_ir::PaintRecordKind;

std::vector<fs::path> real_sheets() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(norvex::testing::corpus_project_folder() / "Schematics")) {
    if (entry.path().extension() == ".SchDoc") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Family {
  const char* name;
  PaintRecordKind kind;
};

// The family a record draws as, or none for the records these painters do not draw.
std::optional<Family> geometric_family(V variant) {
  switch (variant) {
    case V::Line: return Family{"line", PaintRecordKind::Line};
    case V::Polyline: return Family{"polyline", PaintRecordKind::Polyline};
    case V::Rectangle: return Family{"rectangle", PaintRecordKind::Rectangle};
    case V::RoundRectangle: return Family{"round_rectangle", PaintRecordKind::RoundRectangle};
    case V::Ellipse: return Family{"ellipse", PaintRecordKind::Ellipse};
    case V::Arc: return Family{"arc", PaintRecordKind::Arc};
    case V::EllipticalArc: return Family{"elliptical_arc", PaintRecordKind::EllipticalArc};
    case V::Polygon: return Family{"polygon", PaintRecordKind::Polygon};
    case V::Bezier: return Family{"bezier", PaintRecordKind::Bezier};
    case V::TextFrame: return Family{"text_frame", PaintRecordKind::TextFrame};
    case V::Wire: return Family{"wire", PaintRecordKind::Wire};
    case V::Bus: return Family{"bus", PaintRecordKind::Bus};
    case V::BusEntry: return Family{"bus_entry", PaintRecordKind::BusEntry};
    case V::Junction: return Family{"junction", PaintRecordKind::Junction};
    default: return std::nullopt;
  }
}

std::uint32_t own_color(const sch::GraphicalCommon& g) { return g.color.value.value_or(0); }
std::uint32_t own_area(const sch::GraphicalCommon& g) { return g.area_color.value.value_or(0); }

const sch::GraphicalCommon& graphical_of(const sch::SchRecord& r) {
  switch (r.variant()) {
    case V::Line: return r.get_if<V::Line>()->graphical;
    case V::Polyline: return r.get_if<V::Polyline>()->shape.graphical;
    case V::Rectangle: return r.get_if<V::Rectangle>()->graphical;
    case V::RoundRectangle: return r.get_if<V::RoundRectangle>()->graphical;
    case V::Ellipse: return r.get_if<V::Ellipse>()->graphical;
    case V::Arc: return r.get_if<V::Arc>()->graphical;
    case V::EllipticalArc: return r.get_if<V::EllipticalArc>()->graphical;
    case V::Polygon: return r.get_if<V::Polygon>()->shape.graphical;
    case V::Bezier: return r.get_if<V::Bezier>()->shape.graphical;
    case V::TextFrame: return r.get_if<V::TextFrame>()->graphical;
    case V::Wire: return r.get_if<V::Wire>()->graphical;
    case V::Bus: return r.get_if<V::Bus>()->graphical;
    case V::BusEntry: return r.get_if<V::BusEntry>()->graphical;
    default: return r.get_if<V::Junction>()->graphical;
  }
}

// The native sizes of a manual junction's Size class.
constexpr std::array<std::int32_t, 4> kManualJunctionSizes = {200000, 300000, 500000, 1000000};

SourceRenderResult<void> paint_by_family(std::uint64_t slot, const sch::SchRecord& record, const NativeShapeFrame& frame,
                                         PaintSink& sink) {
  const sch::GraphicalCommon& g = graphical_of(record);
  const std::uint32_t color = own_color(g);
  switch (record.variant()) {
    case V::Line: return paint_native_line_record(slot, *record.get_if<V::Line>(), frame, color, sink);
    case V::Polyline: return paint_decorated_polyline(slot, *record.get_if<V::Polyline>(), frame, color, sink);
    case V::Rectangle:
    case V::RoundRectangle:
    case V::Ellipse:
    case V::TextFrame: return paint_native_shape(slot, record, frame, sink, color, own_area(g));
    case V::Arc: {
      auto bounds = prepare_arc_bounds(slot, record);
      if (!bounds) return std::unexpected(bounds.error());
      return paint_native_arc(slot, record, frame, sink, color, *bounds);
    }
    case V::EllipticalArc: {
      auto bounds = prepare_arc_bounds(slot, record);
      if (!bounds) return std::unexpected(bounds.error());
      return paint_native_elliptical_arc(slot, record, frame, color, *bounds, sink);
    }
    case V::Polygon: return paint_native_polygon(slot, *record.get_if<V::Polygon>(), frame, color, own_area(g), sink);
    case V::Bezier: return paint_native_bezier(slot, *record.get_if<V::Bezier>(), frame, color, sink);
    case V::Wire:
      // Wires go the masked road: with no mask rectangle they are one run in their own colour.
      return paint_masked_wire(slot, *record.get_if<V::Wire>(), frame, {}, std::nullopt, {color, 0x808080}, sink);
    case V::Bus:
    case V::BusEntry: return emit_connection_body_line(slot, record, frame, sink, color);
    default: {
      const sch::JunctionRecord& junction = *record.get_if<V::Junction>();
      const auto size = static_cast<std::size_t>(std::clamp<std::int64_t>(junction.size.value, 0, 3));
      return paint_junction_dot(slot, frame, native_int_point(g.location), kManualJunctionSizes[size] / 2, color, sink);
    }
  }
}

TEST(NativeGeometryRealProject, EveryGeometricRecordOfTheTenSheetsDrawsAndValidates) {
  const std::vector<fs::path> files = real_sheets();
  ASSERT_EQ(files.size(), 10u);
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  std::map<std::string, std::size_t> drawn_records, commands;
  std::size_t power_ports = 0;
  for (const fs::path& file : files) {
    auto document = sch::schdoc::open_schdoc(file);
    ASSERT_TRUE(document.has_value()) << file;
    std::uint64_t slot = 0;
    for (const auto& warehouse : document->warehouses) {
      for (const sch::SchRecord& record : warehouse.records) {
        ++slot;
        if (const auto* port = record.get_if<V::PowerPort>()) {
          const auto shown = check_power_display_text(slot, port->text.value.view());
          EXPECT_TRUE(shown.has_value()) << file.filename() << " power port " << slot << ": "
                                         << painter_testing::render_outcome(shown);
          ++power_ports;
          continue;
        }
        const auto family = geometric_family(record.variant());
        if (!family) continue;
        PaintSink sink = painter_testing::painter_sink(family->kind);
        const std::size_t before = sink.commands().size();
        const auto painted = paint_by_family(slot, record, frame, sink);
        ASSERT_TRUE(painted.has_value()) << file.filename() << " " << family->name << " " << slot << ": "
                                         << painter_testing::render_outcome(painted);
        commands[family->name] += sink.commands().size() - before;
        ++drawn_records[family->name];
        const std::string valid = painter_testing::finish_and_validate(std::move(sink));
        ASSERT_EQ(valid, "") << file.filename() << " " << family->name << " " << slot;
      }
    }
  }
  std::size_t total = 0;
  for (const auto& [name, count] : drawn_records) {
    std::cout << "[ real sheets ] " << name << ": " << count << " records, " << commands[name] << " commands\n";
    total += count;
  }
  std::cout << "[ real sheets ] power port display texts checked: " << power_ports << "\n";
  // The sheets hold these records of the families drawn here (and no bus, bus entry, rounded
  // rectangle or Bezier); a reader or painter that loses records shows here.
  const std::map<std::string, std::size_t> expected = {
      {"arc", 156},      {"ellipse", 18},     {"elliptical_arc", 4}, {"junction", 601}, {"line", 74},
      {"polygon", 22},   {"polyline", 1925},  {"rectangle", 393},    {"text_frame", 387}, {"wire", 880}};
  EXPECT_EQ(drawn_records, expected);
  EXPECT_EQ(power_ports, 299u);
  EXPECT_EQ(total, 4460u);
}

}  // namespace
}  // namespace norvex::schematic
