/*
 * Builds the table of callables through which the page walk draws its items. Painters that can
 * take an entry's arguments as they come are stored directly; the others sit behind small lambdas
 * that rearrange arguments, convert between the table's structs and the painters' own types, or
 * refuse when a needed resource is null. A smaller table for pictures and literals met inside
 * graphics is filled on the way and copied into the component, template and graphic entries, so it
 * has to be complete before those are made. Nothing is drawn while the table is built.
 */
#include "schematic/page/source_schdoc/native_item_painters.hpp"

#include "core/checked_reserve.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/painters/source_blanket_native/blanket_painter.hpp"
#include "schematic/contact_painters/source_bus_native/bus_painters.hpp"
#include "schematic/painters/source_compile_mask_native/compile_mask.hpp"
#include "schematic/contact_painters/source_component_painter/component_painter.hpp"
#include "schematic/painters/source_netlabel_native/net_label_painter.hpp"
#include "schematic/contact_painters/source_note_native/note_painter.hpp"
#include "schematic/painters/source_textframe_native/text_frame.hpp"
#include "schematic/painters/source_image_native/native_image_painter.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/contact_painters/source_parameter_set_native/parameter_set_painter.hpp"
#include "schematic/contact_painters/source_port_native/port_painter.hpp"
#include "schematic/contact_painters/source_power_port_native/power_port_painter.hpp"
#include "schematic/painters/source_document_literal_native/document_literals.hpp"
#include "schematic/contact_painters/source_graphic_native/native_graphic.hpp"
#include "schematic/contact_painters/source_harness_native/harness_painter.hpp"
#include "schematic/painters/source_sheet_zones/sheet_zones.hpp"
#include "schematic/contact_painters/source_sheet_symbol_native/sheet_symbol_painter.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

// Both picture entries return this when they are called without an image registry, so the refusal
// names the slot that asked.
std::unexpected<SourceRenderError> unimplemented(Slot slot) {
  return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, kUnimplementedSourceFamily}});
}

}  // namespace

NativeItemPainters default_item_painters() {
  // A std::function member starts empty, so an entry added to the struct needs its own assignment
  // before the return. The lambdas capture by value or not at all, which lets the table outlive
  // this call.
  NativeItemPainters p;
  p.power_port = paint_power_port;
  p.port = paint_native_port;
  p.harness_connector = paint_native_harness;
  p.sheet_symbol = [](const SourceDocument& document, Slot slot, const SourceView& view, FontRegistry& fonts,
                      PaintSink& sink) { return paint_sheet_symbol(document, slot, view, fonts, sink); };
  p.note = paint_native_note;
  p.parameter_set = paint_native_parameter_set;
  p.bus = paint_native_bus;
  p.bus_entry = paint_native_bus_entry;
  p.wire = paint_native_wire;
  p.contact_junctions = [](const SourceDocument& document, Slot slot, const SourceView& view, PaintSink& sink) {
    return paint_contact_junctions(document, slot, view, sink);
  };
  // Prepares the whole order first and then turns each prepared blanket into a plan. A failed
  // preparation gives no plans at all, and an order without blankets gives an empty vector. The
  // plans keep the order of the prepared list.
  p.collect_blanket_plans = [](std::span<const Slot> order, const SourceDocument& document,
                               const SourceView& view) -> SourceRenderResult<std::vector<BlanketPlan>> {
    auto prepared = prepare_blankets(order, document, view);
    if (!prepared) return platform::forward_error(prepared);
    std::vector<BlanketPlan> plans;
    core::reserve_bounded(plans, prepared->size());
    for (const PreparedBlanket& blanket : *prepared) {
      // The record and the variant are dereferenced directly, so this relies on prepare_blankets
      // returning only slots whose record is a Blanket in this same document.
      plans.push_back(blanket_plan(blanket, *document.record(blanket.slot)->get_if<sch::SchRecordVariant::Blanket>()));
    }
    return plans;
  };
  p.blanket_colors = blanket_colors;
  p.blanket_back = paint_blanket_fill;
  // The plan made by collect_blanket_plans is turned back into the prepared form here. Whatever
  // paint_blanket reads must therefore survive both conversions, and a new field has to be added
  // to each of them.
  p.blanket = [](Slot slot, const SourceView& view, const BlanketPlan& plan, const BlanketColors& colors,
                 PaintSink& sink) { return paint_blanket(slot, view, prepared_from_plan(plan), colors, sink); };
  p.net_label = paint_net_label;
  // A masked compile mask mixes its corner mark toward the dimmed colour, an unmasked one toward
  // 255: the third colour the traversal resolves.
  p.compile_mask = [](Slot slot, const SourceView& view, PaintSink& sink, const CompileMaskColors& colors) {
    return paint_compile_mask(slot, view, sink, CompileMaskPaintColors{colors.line, colors.area, colors.third});
  };
  p.text_frame = [](Slot slot, const SourceView& view, std::uint32_t color, std::uint32_t area, std::uint32_t text,
                    const PreparedDocumentContext* prepared, FontRegistry& fonts, PaintSink& sink) {
    // Literals need both the prepared context and a document in the view. If either is null the
    // frame is still painted, with a null literal context.
    if (prepared == nullptr || view.document == nullptr) {
      return paint_text_frame(slot, view, {color, area, text}, nullptr, fonts, sink);
    }
    // This context lives on the stack and is passed by address, so it is valid only until
    // paint_text_frame returns.
    const source_document_literal_native::DocumentLiteralContext literals{view.document, view.root, slot,
                                                                           view.runtime_service, false};
    return paint_text_frame(slot, view, {color, area, text}, &literals, fonts, sink);
  };
  p.no_erc = paint_no_erc;
  p.native_image = [](Slot slot, const SourceView& view, FontRegistry& fonts, ImageResourceRegistry* images,
                      std::uint32_t border, bool emf_playback,
                      PaintSink& sink) -> SourceRenderResult<std::optional<std::string_view>> {
    // The table carries the registry as a pointer that may be null, while the painter takes a
    // reference, so the test must come before the dereference.
    if (images == nullptr) return unimplemented(slot);
    return paint_native_image(slot, view, fonts, *images, border, emf_playback, sink);
  };
  p.document_literal_reference = [](const SourceDocument& document, Slot root, Slot slot) {
    // Only whether a reference was found is passed on. The root and the slot have the same type,
    // so swapping them would still compile.
    return source_document_literal_native::document_literal_reference(document, root, slot).has_value();
  };
  const auto zone_style = [](const ZonePaintContext& context) {
    // The fields are matched by position, and ZoneStyle wants the line cost second although
    // ZonePaintContext declares it fourth.
    return ZoneStyle{context.stroke, context.line_cost, context.font, context.label_color, context.reversed};
  };
  p.horizontal_zones = [zone_style](Slot slot, std::int32_t columns, const SheetGeometry& sheet,
                                    const ZonePaintContext& context, const SourceView& view, FontRegistry& fonts,
                                    PaintSink& sink) {
    // The horizontal entry receives the column count and labels with numbers; the vertical one
    // below receives the row count and labels with letters.
    return paint_zone_numbers(slot, columns, sheet, zone_style(context), view, fonts, sink);
  };
  p.vertical_zones = [zone_style](Slot slot, std::int32_t rows, const SheetGeometry& sheet,
                                  const ZonePaintContext& context, const SourceView& view, FontRegistry& fonts,
                                  PaintSink& sink) {
    return paint_zone_letters(slot, rows, sheet, zone_style(context), view, fonts, sink);
  };
  // The three lambdas below that capture this table each take their own copy at the moment they
  // are created. A member set after that point would not reach them.
  NativeGraphicPainters graphics;
  // Pictures owned by graphics never play metafiles.
  graphics.image = [](Slot slot, const SourceView& view, FontRegistry& fonts, ImageResourceRegistry* images,
                      std::uint32_t border, bool,
                      PaintSink& sink) -> SourceRenderResult<std::optional<std::string_view>> {
    if (images == nullptr) return unimplemented(slot);
    auto painted = paint_native_image_without_emf(slot, view, fonts, *images, border, sink);
    if (!painted) return platform::forward_error(painted);
    // A successful picture inside a graphic reports no appearance reason, unlike the native_image
    // entry, which returns its painter's result unchanged.
    return std::nullopt;
  };
  // This copies the callable, so p.document_literal_reference must already be assigned; copied
  // earlier, it would be empty.
  graphics.document_literal_reference = p.document_literal_reference;
  p.component = [graphics](const SourceDocument& document, Slot slot, const SourceView& view, FontRegistry& fonts,
                           ImageResourceRegistry* images, PaintSink& sink) {
    return paint_component(document, slot, view, fonts, images, graphics, sink);
  };
  p.template_item = [graphics](const SourceDocument& document, Slot slot, const SourceView& view, FontRegistry& fonts,
                               ImageResourceRegistry* images, PaintSink& sink) {
    return paint_template(document, slot, view, fonts, images, graphics, sink);
  };
  p.native_graphic = [graphics](const SourceDocument& document, Slot slot, const SourceView& view, FontRegistry& fonts,
                                ImageResourceRegistry* images, PaintSink& sink) {
    return paint_native_graphic(document, slot, view, std::nullopt, fonts, images, false, graphics, sink);
  };
  p.grid_lines = [](Slot slot, const GridSpecification& grid, const paint_ir::Stroke& stroke, const PaintCost& line_cost,
                    double divisor, double y_origin, PaintSink& sink) {
    const auto box = [](const DeviceBox& b) { return NativeGridBox{b.x_min, b.y_min, b.x_max, b.y_max}; };
    // Both boxes are rebuilt field by field as minimum x, minimum y, maximum x, maximum y, so a
    // DeviceBox of 0, 0, 100, 50 stays 0, 0, 100, 50. The divisor and the origin go on to the
    // emitter unscaled.
    const NativeGridSpec spec{box(grid.aligned), box(grid.inner), grid.spacing, grid.inset, grid.vertical};
    return emit_native_grid_lines(slot, spec, stroke, line_cost, divisor, y_origin, sink);
  };
  return p;
}

}  // namespace norvex::schematic
