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

#include <fmt/format.h>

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
#include "schematic/source_document_import/native_import.hpp"
#include "schematic/source_font/font_registry.hpp"
#include "schematic/source_bezier_native/native_bezier.hpp"
#include "schematic/source_junction_native/native_junction.hpp"
#include "schematic/source_nontext_native/native_lines.hpp"
#include "schematic/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/source_nontext_native/native_shapes.hpp"
#include "schematic/source_polygon_native/native_polygon.hpp"
#include "schematic/source_polyline_decorated_native/decorated_polyline.hpp"
#include "schematic/source_power_native/power_primitives.hpp"
#include "schematic/source_power_native/power_text.hpp"
#include "schematic/source_view/source_view.hpp"
#include "schematic/svg/svg_render.hpp"
#include "schematic/svg/svg_test_support.hpp"
#include "schematic/source_wire_mask_native/native_wire_mask.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

namespace fs = std::filesystem;
using V = sch::SchRecordVariant;
using paint_ir::PaintRecordKind;

// A directory is listed in no particular order, so the paths are sorted; the page numbers of the
// SVG files depend on that order.
std::vector<fs::path> real_sheets() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(norvex::testing::corpus_project_folder() / "Schematics")) {
    if (entry.path().extension() == ".SchDoc") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The name is the key of the counts and the messages, and the kind tells the test sink which
// record it is painting for.
struct Family {
  const char* name;
  PaintRecordKind kind;
};

// The family a record draws as, or none for the records these painters do not draw.
std::optional<Family> geometric_family(V variant) {
  // Power ports also end in the default branch; the tests look for them separately because they
  // draw text and no shape of their own.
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

// A colour that is not stored reads as 0, and so does the area colour below.
std::uint32_t own_color(const sch::GraphicalCommon& g) { return g.color.value.value_or(0); }
std::uint32_t own_area(const sch::GraphicalCommon& g) { return g.area_color.value.value_or(0); }

// Gives a reference into the record, so the record must outlive it. Callers pass only variants
// that geometric_family names: the default branch takes whatever is left for a Junction, and for
// another variant get_if would give null.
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

// Draws one record from the record and the frame alone, with no document view. It needs a variant
// that geometric_family names, because both graphical_of and the default branch here treat the
// rest as a Junction.
SourceRenderResult<void> paint_by_family(std::uint64_t slot, const sch::SchRecord& record, const NativeShapeFrame& frame,
                                         PaintSink& sink) {
  const sch::GraphicalCommon& g = graphical_of(record);
  const std::uint32_t color = own_color(g);
  switch (record.variant()) {
    case V::Line: return paint_native_line_record(slot, *record.get_if<V::Line>(), frame, color, sink);
    case V::Polyline: return paint_decorated_polyline(slot, *record.get_if<V::Polyline>(), frame, color, sink);
    // These four share one painter, which gets the whole record and not its typed form. It also
    // takes the area colour, as the polygon painter does.
    case V::Rectangle:
    case V::RoundRectangle:
    case V::Ellipse:
    case V::TextFrame: return paint_native_shape(slot, record, frame, sink, color, own_area(g));
    case V::Arc: {
      // The bounds are an input of the arc painters, so they are prepared first, and a refusal
      // there is returned before anything is drawn. Elliptical arcs follow the same order.
      auto bounds = prepare_arc_bounds(slot, record);
      if (!bounds) return platform::forward_error(bounds);
      return paint_native_arc(slot, record, frame, sink, color, *bounds);
    }
    case V::EllipticalArc: {
      auto bounds = prepare_arc_bounds(slot, record);
      if (!bounds) return platform::forward_error(bounds);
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
      // The stored size is clamped before it is used as an index, since the table has four
      // entries: 7 becomes 3 and picks 1000000, -1 becomes 0 and picks 200000.
      const auto size = static_cast<std::size_t>(std::clamp<std::int64_t>(junction.size.value, 0, 3));
      // The dot is given half of the size: class 1 has size 300000 and passes 150000.
      return paint_junction_dot(slot, frame, native_int_point(g.location), kManualJunctionSizes[size] / 2, color, sink);
    }
  }
}

// Reads the sheets without importing them, so every record is met, also those inside components
// and templates. Each one is painted alone, and the final counts show whether the reader or a
// painter lost any.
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
        // Counts every record of every warehouse before any is skipped, so the first is slot 1 and
        // the number in a message is the record's place in the file.
        ++slot;
        if (const auto* port = record.get_if<V::PowerPort>()) {
          // Here only the rule for the displayed text is checked. The check is an EXPECT, so one
          // refused port does not hide the ones after it.
          const auto shown = check_power_display_text(slot, port->text.value.view());
          EXPECT_TRUE(shown.has_value()) << file.filename() << " power port " << slot << ": "
                                         << painter_testing::render_outcome(shown);
          ++power_ports;
          continue;
        }
        const auto family = geometric_family(record.variant());
        if (!family) continue;
        // Each record has its own sink, so a document that fails the checks points at a single
        // record.
        PaintSink sink = painter_testing::painter_sink(family->kind);
        // The sink may already hold commands before painting; only those added by the painter are
        // counted.
        const std::size_t before = sink.commands().size();
        const auto painted = paint_by_family(slot, record, frame, sink);
        ASSERT_TRUE(painted.has_value()) << file.filename() << " " << family->name << " " << slot << ": "
                                         << painter_testing::render_outcome(painted);
        // The command counts are printed and not checked; the record counts are what the test
        // compares. They are taken now because the sink is moved away below.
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
  // The maps are compared whole, so a family that disappears fails, and so does one that turns up
  // unexpectedly.
  EXPECT_EQ(drawn_records, expected);
  EXPECT_EQ(power_ports, 299u);
  // The sum of the ten families above; the 299 power ports are not part of it.
  EXPECT_EQ(total, 4460u);
}

// The record's owners from the outermost down, then the record itself.
std::vector<Slot> owner_chain(const SourceDocument& model, Slot slot) {
  // Begins with the record itself and puts each owner in front. The walk ends at a slot with no
  // owner present, at slot 0, which is not put in the chain, or past the owner table. For slot 7
  // owned by 3, and 3 owned by 0, the result is {3, 7}.
  std::vector<Slot> chain = {slot};
  for (Slot at = slot; at < model.owners.size() && model.owners[at].present && model.owners[at].slot != 0;) {
    at = model.owners[at].slot;
    chain.insert(chain.begin(), at);
  }
  return chain;
}

// The same families as the import admits them, each drawn by the painter on the document's view
// into the source group of its own link; power ports draw the text they show.
SourceRenderResult<void> paint_admitted(Slot slot, const sch::SchRecord& record, const SourceView& view,
                                        FontRegistry& fonts, PaintSink& sink) {
  // Power ports have to leave here, before graphical_of, which would take them for a Junction. The
  // text is checked first, then the font is realized, and a refusal of either is returned with
  // nothing drawn.
  if (const auto* port = record.get_if<V::PowerPort>()) {
    auto shown = check_power_display_text(slot, port->text.value.view());
    if (!shown) return platform::forward_error(shown);
    auto font = realize_power_font(slot, port->font_id.value, fonts);
    if (!font) return platform::forward_error(font);
    const PowerText text{*shown, own_color(port->graphical), false};
    return emit_power_text(slot, view, text, native_int_point(port->graphical.location), 0, *font, fonts, sink);
  }
  // From here on the record has to be of a family that geometric_family names.
  const sch::GraphicalCommon& g = graphical_of(record);
  const std::uint32_t color = own_color(g);
  switch (record.variant()) {
    case V::Line: return paint_native_line_record(slot, view, color, sink);
    case V::Polyline: return paint_decorated_polyline(slot, view, color, sink);
    case V::Rectangle:
    case V::RoundRectangle:
    case V::Ellipse:
    case V::TextFrame: return paint_native_shape(slot, view, sink, color, own_area(g));
    case V::Arc: {
      auto bounds = prepare_arc_bounds(slot, view);
      if (!bounds) return platform::forward_error(bounds);
      return paint_native_arc(slot, view, sink, color, *bounds);
    }
    case V::EllipticalArc: {
      auto bounds = prepare_arc_bounds(slot, view);
      if (!bounds) return platform::forward_error(bounds);
      return paint_native_elliptical_arc(slot, view, color, *bounds, sink);
    }
    case V::Polygon: return paint_native_polygon(slot, view, color, own_area(g), sink);
    case V::Wire: return paint_masked_wire(slot, view, {}, std::nullopt, {color, 0x808080}, sink);
    case V::Bus:
    case V::BusEntry: return emit_connection_body_line(slot, view, sink, color);
    // Beziers and junctions come here and are drawn from the record itself, with the frame taken
    // from the view so that they land in the same coordinates.
    default: return paint_by_family(slot, record, view.frame, sink);
  }
}

// Takes the road of a real page: import, view, then the painters that find the record through the
// view. It meets fewer records than the test above, because those the import does not admit are
// skipped.
TEST(NativeGeometryRealProject, EveryAdmittedGeometricRecordAndPowerTextDrawsOnTheImportedView) {
  const std::vector<fs::path> files = real_sheets();
  ASSERT_EQ(files.size(), 10u);
  std::map<std::string, std::size_t> drawn_records;
  std::size_t texts = 0;
  for (const fs::path& file : files) {
    auto document = sch::schdoc::open_schdoc(file);
    ASSERT_TRUE(document.has_value()) << file;
    auto model = source_document_import::import_native_document(*document, {});
    ASSERT_TRUE(model.has_value()) << file.filename() << ": " << to_source_render_error(model.error()).message();
    const SourceViewTables tables = source_view_tables(*model);
    // The view is built over the model, the parsed file and the tables, which are all locals of
    // this loop and live until its sheet is done.
    const SourceView view = document_view(*model, &*document, tables, NativeShapeFrame::standard());
    FontRegistry fonts = FontRegistry::with_native_frame(document->fonts);
    // Starts at 1: slot 0 is not painted, and owner_chain stops there as well.
    for (Slot slot = 1; slot < model->slot_count(); ++slot) {
      const sch::SchRecord& record = *model->record(slot);
      const bool power = record.variant() == V::PowerPort;
      const auto family = geometric_family(record.variant());
      // A record needs both a family or a power text and the import's admission. The test above
      // has no admission to ask about.
      if ((!family && !power) || !model->is_admitted(slot)) continue;
      PaintSink sink = *PaintSink::set_header(paint_ir::test_values::letter_header());
      ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
      // The groups of the record's owners first (a component's graphics name it as owner), then
      // the record's own.
      const std::vector<Slot> chain = owner_chain(*model, slot);
      // Opened from the outermost owner inwards, so the record's own group is the innermost one
      // and receives what it draws. Nothing closes them in this test: the sink goes to
      // finish_and_validate with its groups open.
      for (const Slot group : chain) {
        ASSERT_TRUE(begin_source_group(group, view.source_links, view_slot_count(view), sink)) << slot;
      }
      const auto painted = paint_admitted(slot, record, view, fonts, sink);
      const std::string name = power ? "power_port_text" : family->name;
      ASSERT_TRUE(painted.has_value()) << file.filename() << " " << name << " " << slot << ": "
                                       << painter_testing::render_outcome(painted);
      if (power) {
        // Each command adds 1 if it is a draw_text and 0 otherwise, so the sum counts texts and
        // not ports.
        for (const auto& command : sink.commands()) texts += std::holds_alternative<paint_ir::DrawText>(command.kind);
      }
      ++drawn_records[name];
      const std::string valid = painter_testing::finish_and_validate(std::move(sink));
      ASSERT_EQ(valid, "") << file.filename() << " " << name << " " << slot;
    }
  }
  for (const auto& [name, count] : drawn_records) std::cout << "[ imported sheets ] " << name << ": " << count << "\n";
  std::cout << "[ imported sheets ] power port texts drawn: " << texts << "\n";
  // What the import admits of these families (graphics inside components and templates that it
  // does not admit are drawn by their owners' painters).
  const std::map<std::string, std::size_t> expected = {
      {"arc", 156},      {"ellipse", 18},    {"elliptical_arc", 4}, {"line", 74},       {"polygon", 22},
      {"polyline", 1883}, {"power_port_text", 299}, {"rectangle", 85}, {"text_frame", 129}, {"wire", 879}};
  // Compared with the counts of the unimported sheets, junctions are missing altogether,
  // rectangles fall from 393 to 85 and wires from 880 to 879, while arcs, ellipses, lines and
  // polygons stay the same.
  EXPECT_EQ(drawn_records, expected);
  // As many texts as power ports, 299 of each.
  EXPECT_EQ(texts, 299u);
}

// Each sheet's admitted geometry and power texts on one page, written as SVG and looked at in a
// browser: sheet_geometry_NN.svg and .png in the working folder. Sheet 06 holds an outlined
// circle drawn as a rounded square whose corners take its whole sides.
TEST(NativeGeometryRealProject, EachSheetsGeometryDrawsAsOnePage) {
  // The same records as in the import test, but a sheet's records now share one sink and are drawn
  // in slot order. Later records therefore lie over earlier ones, and the groups have to be closed
  // after each record.
  const std::vector<fs::path> files = real_sheets();
  ASSERT_EQ(files.size(), 10u);
  std::vector<svg::testing::BrowserPage> pages;
  for (std::size_t n = 0; n < files.size(); ++n) {
    auto document = sch::schdoc::open_schdoc(files[n]);
    ASSERT_TRUE(document.has_value());
    auto model = source_document_import::import_native_document(*document, {});
    ASSERT_TRUE(model.has_value());
    const SourceViewTables tables = source_view_tables(*model);
    const SourceView view = document_view(*model, &*document, tables, NativeShapeFrame::standard());
    FontRegistry fonts = FontRegistry::with_native_frame(document->fonts);
    paint_ir::PaintIrDocument header;
    // The sheet size is kept in ten-thousandths of a mil, so 110000000 gives a viewport 11000 mil
    // wide.
    header.viewport_mil = paint_ir::NumberList{0, 0, model->sheet.width * 1e-4, model->sheet.height * 1e-4};
    PaintSink sink = *PaintSink::set_header(header);
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
    for (Slot slot = 1; slot < model->slot_count(); ++slot) {
      const sch::SchRecord& record = *model->record(slot);
      const bool power = record.variant() == V::PowerPort;
      if ((!geometric_family(record.variant()) && !power) || !model->is_admitted(slot)) continue;
      const std::vector<Slot> chain = owner_chain(*model, slot);
      for (const Slot group : chain) ASSERT_TRUE(begin_source_group(group, view.source_links, view_slot_count(view), sink));
      const auto painted = paint_admitted(slot, record, view, fonts, sink);
      ASSERT_TRUE(painted.has_value()) << painter_testing::render_outcome(painted);
      // Closes exactly the groups opened for this record, leaving only Root open. With one too
      // few, the next record would be nested in this one's group; with one too many, Root would
      // close in the middle of the page.
      for (std::size_t i = 0; i < chain.size(); ++i) ASSERT_TRUE(sink.end_group());
    }
    // Closes Root, which has to happen before the document is finished. Finishing consumes the
    // sink.
    ASSERT_TRUE(sink.end_group());
    auto page = std::move(sink).finish_document({});
    ASSERT_TRUE(page.has_value()) << page.error().message();
    svg::SvgRenderOptions options;
    options.background = "#ffffff";
    options.width_px = 1600;
    auto svg_text = svg::render_paint_ir_svg(*page, options, 64u << 20);
    // A sheet that cannot be rendered fails the test but does not stop the others. It adds no
    // page, so an index into the pages need not be the sheet's number; the page name carries that
    // number instead.
    EXPECT_TRUE(svg_text.has_value()) << files[n].filename() << ": " << svg_text.error().message();
    if (!svg_text) continue;
    EXPECT_EQ(svg::testing::svg_xml_problems(*svg_text), "") << files[n].filename();
    // The cast makes this a division of doubles. A sheet of 11000 by 8500 gives about 0.7727, and
    // so a page 1600 wide and 1236 high.
    const double aspect = model->sheet.height / static_cast<double>(model->sheet.width);
    pages.push_back({std::move(*svg_text), fmt::format("sheet_geometry_{:02}", n + 1), 1600,
                     static_cast<int>(std::lround(1600 * aspect))});
  }
  // Every sheet's page as a browser shows it, all from one start of the browser.
  const auto looked = svg::testing::browser_check_pages(pages, fs::current_path());
  // Results are matched to pages by position, and an empty problem text means that the browser had
  // nothing to report for that page.
  for (std::size_t i = 0; i < looked.size(); ++i) EXPECT_EQ(looked[i].problem, "") << pages[i].name;
}

}  // namespace
}  // namespace norvex::schematic
