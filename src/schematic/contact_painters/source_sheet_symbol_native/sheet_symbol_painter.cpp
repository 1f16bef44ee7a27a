/*
 * Paints a whole sheet symbol inside one group: its box, then the markers and dots of its
 * connection points, then each child in a nested group of its own. The box of a repeated symbol
 * gets two copies behind it. Each entry is first resolved against the page's contact analysis,
 * which decides whether it is drawn as a harness entry and in which colour. Masked items take
 * colours dimmed towards what lies behind them. Any refusal stops the painting and is passed up
 * unchanged.
 */
#include "schematic/contact_painters/source_sheet_symbol_native/sheet_symbol_painter.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/fallible_alloc.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/contact_painters/source_bus_native/bus_painters.hpp"
#include "schematic/contacts/source_contacts/mixed_states.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/painters/source_sheet_entry_geometry/sheet_entry_shapes.hpp"
#include "schematic/contact_painters/source_sheet_schedule/sheet_symbol_schedule.hpp"
#include "schematic/contact_painters/source_sheet_symbol_native/sheet_entry_painter.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;
namespace contacts = source_contacts;

// Copies behind a repeated symbol are two whole units right and down of each other.
constexpr std::int32_t kRepeatStep = 200000;
// The colour of an entry linked to a harness that has no colour of its own.
constexpr std::uint32_t kDefaultHarnessColor = 0xE7BCAD;

// The box in native units, with x and y as its top left corner. y falls downwards, so the bottom
// edge is y - height.
struct SymbolBody {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// Maps copy k by its centre and half sizes. A box at (0, 0), 4000000 wide and 3000000 high, has
// its copy k = 1 centred at (2200000, -1700000).
SourceRenderResult<MilRoundedRect> body_rect(Slot slot, const SourceView& view, const SymbolBody& body, std::int32_t k) {
  // In 64 bits: a body at the edge of the coordinate range still maps without wrapping.
  const double left = static_cast<double>(body.x) + static_cast<double>(k) * kRepeatStep;
  const double top = static_cast<double>(body.y) - static_cast<double>(k) * kRepeatStep;
  const double width = body.width;
  const double height = body.height;
  return view.frame.map_rounded_rect(slot, left + width / 2, top - height / 2, width / 2, height / 2, 0, 0);
}

// The four visible edges of the copy `d` behind a repeated symbol drawn without fill.
std::array<NativeIntPoint, 5> copy_edges(const SymbolBody& body, std::int32_t d) {
  const std::int32_t r = wrapping_add_i32(body.x, body.width);
  const std::int32_t b = wrapping_sub_i32(body.y, body.height);
  return {NativeIntPoint{wrapping_add_i32(r, d - kRepeatStep), wrapping_sub_i32(body.y, d)},
          NativeIntPoint{wrapping_add_i32(r, d), wrapping_sub_i32(body.y, d)},
          NativeIntPoint{wrapping_add_i32(r, d), wrapping_sub_i32(b, d)},
          NativeIntPoint{wrapping_add_i32(body.x, d), wrapping_sub_i32(b, d)},
          NativeIntPoint{wrapping_add_i32(body.x, d), wrapping_add_i32(wrapping_sub_i32(b, d), kRepeatStep)}};
}

// Draws the box and, for a repeated symbol, what shows of the two copies behind it. Filled copies
// are drawn whole, since each fill covers what lies under it; without a fill the copies would show
// through, so only their visible edges are drawn.
SourceRenderResult<void> paint_body(Slot slot, const sch::SheetSymbolRecord& symbol, bool repeated,
                                    std::uint32_t line, std::uint32_t fill, const SourceView& view, PaintSink& sink) {
  auto stroke = native_pen_stroke(slot, view.frame, line, sheet_symbol_pen_width(symbol.line_width.value));
  if (!stroke) return platform::forward_error(stroke);
  const SymbolBody body{native_int_point(symbol.location).x, native_int_point(symbol.location).y,
                        native_coordinate(symbol.x_size.value, symbol.x_size_frac.value),
                        native_coordinate(symbol.y_size.value, symbol.y_size_frac.value)};
  const bool solid = symbol.is_solid.value;
  // The symbol itself is copy 0, so three means two behind it. An unfilled symbol has one box here
  // and gets its copies from the edge loop at the end.
  const std::int32_t copies = repeated && solid ? 3 : 1;
  const paint_ir::Paint filled = paint_ir::FillPaint{solid_brush(native_color_to_rgba_hex(fill))};
  const paint_ir::Paint edged = paint_ir::StrokePaint{*stroke};

  // The whole run's cost, checked once before the first command.
  auto fill_cost = rounded_rect_paint_cost(filled, sink);
  if (!fill_cost) return platform::forward_error(fill_cost);
  auto edge_cost = rounded_rect_paint_cost(edged, sink);
  if (!edge_cost) return platform::forward_error(edge_cost);
  auto style = stroke_cost(*stroke);
  if (!style) return platform::forward_error(style);
  // Priced for two points, because each edge segment is its own command.
  auto line_cost = draw_lines_cost(2, *style, sink.current_group_source(), {});
  if (!line_cost) return platform::forward_error(line_cost);
  const bool edges_behind = repeated && !solid;
  PaintCost total;
  // The total is replaced only when the sum succeeded.
  const auto add = [&total](const PaintCost& cost) -> SourceRenderResult<void> {
    auto sum = add_paint_cost(total, cost);
    if (!sum) return platform::forward_error(sum);
    total = *sum;
    return {};
  };
  // This loop and the next must match the commands emitted below. A repeated filled symbol costs
  // three fills and three outlines, a repeated unfilled one an outline and eight segments, and a
  // plain filled one a fill and an outline.
  for (std::int32_t k = 0; k < copies; ++k) {
    if (solid) {
      if (auto added = add(*fill_cost); !added) return platform::forward_error(added);
    }
    if (auto added = add(*edge_cost); !added) return platform::forward_error(added);
  }
  // Eight is two copies of four segments each.
  for (int segment = 0; edges_behind && segment < 8; ++segment) {
    if (auto added = add(*line_cost); !added) return platform::forward_error(added);
  }
  if (auto fits = sink.check_cost_with_bounds(total); !fits) return platform::forward_error(fits);

  // The copies behind first, the symbol's own box last.
  for (std::int32_t k = copies - 1; k >= 0; --k) {
    auto rect = body_rect(slot, view, body, k);
    if (!rect) return platform::forward_error(rect);
    // The fill goes first so that it does not cover its own outline.
    if (solid) {
      if (auto drawn = emit_native_rounded_rect(sink, *rect, filled); !drawn) return platform::forward_error(drawn);
    }
    if (auto drawn = emit_native_rounded_rect(sink, *rect, edged); !drawn) return platform::forward_error(drawn);
  }
  if (!edges_behind) return {};
  for (const std::int32_t d : {kRepeatStep, 2 * kRepeatStep}) {
    const std::array<NativeIntPoint, 5> points = copy_edges(body, d);
    // Five points make four overlapping pairs, each drawn as a separate line.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const auto edge = [&]() -> SourceRenderResult<paint_ir::PaintCommand> {
        auto mapped = map_native_points(std::span<const NativeIntPoint>(points.data() + i, 2), view.frame, slot);
        if (!mapped) return platform::forward_error(mapped);
        return paint_ir::PaintCommand{paint_ir::DrawLines{std::move(*mapped), *stroke, sink.current_group_source()},
                                      {}};
      };
      if (auto drawn = sink.emit(*line_cost, edge); !drawn) return drawn;
    }
  }
  return {};
}

// Orders the corners of each mask so that the first is the lower one on both axes, whichever way
// the mask was drawn. When memory runs out ok is false and the list is empty; the caller has to
// test ok, or the page would seem to have no masks.
std::vector<contacts::ContactRect> mask_contact_rects(const SourceDocument& document, bool& ok) {
  std::vector<contacts::ContactRect> rects;
  ok = platform::try_reserve(rects, document.mask_rects.size());
  if (!ok) return rects;
  for (const source_document::IntRect& r : document.mask_rects) {
    rects.push_back({std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)});
  }
  return rects;
}

// The default is an entry with no link. The colour is only used once linked is true.
struct EntryHarness {
  bool linked = false;
  std::uint32_t color = kDefaultHarnessColor;
};

// Whether the entry is drawn as a harness entry, and in which harness colour.
SourceRenderResult<EntryHarness> entry_harness(const SourceDocument& document, Slot child, const SourceView& view,
                                               const source_document::SheetEntryAnchor& sized) {
  const contacts::SourceContacts* analysis = view.contacts;
  if (analysis == nullptr) return refuse_invalid_source("contact source inventory differs");
  if (auto checked = contacts::check_page_contacts(view, *analysis, document); !checked) {
    return platform::forward_error(checked);
  }
  const sch::SchRecord* record = document.record(child);
  if (record == nullptr || (record->variant() != V::SheetEntry && record->variant() != V::HarnessEntry)) {
    return refuse_invalid_source("native entry harness state receiver differs");
  }
  const auto owner = child < document.owners.size() ? document.owners[child] : source_document::OptionalSlot{};
  if (!owner.present) return refuse_invalid_source("native entry state owner is absent");
  auto ends = analysis->part_slot_contacts(owner.slot);
  if (!ends) return platform::forward_error(ends);
  // The endpoints are those of the whole owning symbol; the child's own one carries the connection
  // it is joined to.
  const auto own = std::find_if(ends->begin(), ends->end(), [child](const contacts::PartEndpoint& end) {
    return end.slot == child;
  });
  if (own == ends->end()) return refuse_invalid_source("native entry state pin is absent");

  bool ok = true;
  const std::vector<contacts::ContactRect> rects = mask_contact_rects(document, ok);
  if (!ok) return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  EntryHarness out;
  // The mask test comes before the stored harness type is read, so a masked connection point
  // leaves even a typed entry unlinked.
  for (const contacts::ContactRect& rect : rects) {
    if (rect.holds(sized.x, sized.y)) return out;
  }
  // The stored type is enough by itself. The early returns below keep this result, with the
  // default harness colour.
  if (const auto* entry = record->get_if<V::SheetEntry>()) out.linked = !entry->harness_type.value.view().empty();
  const contacts::ContactOwner& linked_to = own->physical_owner;
  if (linked_to.is_none()) return out;
  if (!analysis->mixed) return refuse_invalid_source("native mixed entry contacts are absent");
  const contacts::MixedContacts& mixed = *analysis->mixed;
  auto kind = contacts::linked_connection_kind(mixed, linked_to);
  if (!kind) return platform::forward_error(kind);
  // For any other kind of connection only the entry's own harness type counts.
  if (*kind != 2) return out;
  auto inside = contacts::linked_connections_within_rects(mixed, linked_to, rects);
  if (!inside) return platform::forward_error(inside);
  // A connection that the masks take in adds no link either, but a stored type still holds.
  if (*inside) return out;
  if (!analysis->topology) return refuse_invalid_source("native mixed entry pins are absent");
  // Failure to settle on a common type refuses the entry before it is marked as linked.
  auto type = contacts::common_linked_harness_type(mixed, document, linked_to, *ends, rects);
  if (!type) return platform::forward_error(type);
  out.linked = true;
  if (record->variant() == V::SheetEntry) {
    auto source = contacts::linked_harness_source(mixed, document, linked_to);
    if (!source) return platform::forward_error(source);
    // A connection without a colour of its own leaves the default in place.
    if (*source) out.color = **source;
  }
  return out;
}

// Works out the entry's colours from its mask, its harness and the page flags, then hands over to
// paint_sheet_entry. It needs the anchor that sizing stored for this slot and refuses the entry
// without it.
SourceRenderResult<void> paint_entry_child(const SheetSymbolChildContext& context, Slot child) {
  const SourceDocument& document = context.document;
  if (child >= document.entry_anchors.size() || !document.entry_anchors[child].present) {
    return refuse_invalid_source("native sized entry is absent");
  }
  const source_document::SheetEntryAnchor& sized = document.entry_anchors[child];
  auto harness = entry_harness(document, child, context.view, sized);
  if (!harness) return platform::forward_error(harness);
  // entry_harness has already refused a null record, so the pointer is followed here without a
  // test. It also lets a HarnessEntry through, which stops at the next check.
  const auto* entry = document.record(child)->get_if<V::SheetEntry>();
  if (entry == nullptr) return refuse_invalid_source("native SheetEntry source differs");

  const bool masked = view_masked(context.view, child);
  const std::uint32_t dimmed = source_document::mask_dimmed_color(true, 0, context.sheet_area_color);
  // A masked entry loses its own colours: fill and border both become the one dimmed colour of the
  // sheet.
  const auto own = [&](std::int64_t color) { return masked ? dimmed : static_cast<std::uint32_t>(color); };
  const std::uint32_t area = own(entry->area_color.value);
  std::uint32_t fill = area;
  std::uint32_t border = own(entry->color.value);
  // With the page flag on, the harness colour becomes the fill and the entry's own area colour
  // moves to the border. Dimming is then taken towards the symbol's fill, which may itself be
  // dimmed, because that is what lies behind the entry.
  if (harness->linked && context.flags.color_harness_entries) {
    const std::uint32_t base = context.symbol_masked ? dimmed : static_cast<std::uint32_t>(context.symbol.area_color.value);
    fill = source_document::mask_dimmed_color(masked, harness->color, base);
    border = source_document::mask_dimmed_color(masked, static_cast<std::uint32_t>(entry->area_color.value), base);
  }
  const std::uint32_t shadow = masked ? dimmed : 0;
  // Masked text is dimmed against the entry's area colour, not against the sheet as the fill is.
  const std::uint32_t text =
      masked ? source_document::mask_dimmed_color(true, 0, area) : static_cast<std::uint32_t>(entry->text_color.value);

  SheetEntryPaints paints = sheet_entry_paints(border, fill, shadow);
  // Set from the link alone: the tinted copy and arrow style 3 appear even when the page does not
  // colour harness entries.
  paints.harness = harness->linked;
  paints.io_arrows = context.flags.entry_io_arrows;
  paints.text_color = text;
  // Position and side come from the sizing step; paint_sheet_entry compares the side with the
  // record and refuses a difference.
  const SheetEntryGetter getter{child, context.symbol_slot, NativeIntPoint{sized.x, sized.y}, sized.side};
  return paint_sheet_entry(getter, context.view, paints, context.fonts, context.sink);
}

}  // namespace

// Only the junction settings are read from the document; the other flags keep their defaults
// unless the caller passes its own.
SheetSymbolPageFlags sheet_symbol_page_flags(const SourceDocument& document) {
  SheetSymbolPageFlags flags;
  flags.junctions = page_junction_settings(document);
  return flags;
}

// Turns the stored width step into native units: 0 and below give 0, 1 gives 10 mil, 2 gives 30
// mil, and 3 and above give 50 mil.
std::int64_t sheet_symbol_pen_width(std::int64_t line_width) {
  if (line_width <= 0) return 0;
  if (line_width == 1) return 100000;
  if (line_width == 2) return 300000;
  return 500000;
}

SourceRenderResult<void> paint_sheet_symbol(const SourceDocument& document, Slot slot, const SourceView& view,
                                            FontRegistry& fonts, PaintSink& sink) {
  return paint_sheet_symbol(document, slot, view, sheet_symbol_page_flags(document), fonts, sink);
}

// The order of the calls is the stacking order: box, markers and dots, then the children on top.
// The SheetName is looked up before the box because its text decides whether the symbol is
// repeated.
SourceRenderResult<void> paint_sheet_symbol(const SourceDocument& document, Slot slot, const SourceView& view,
                                            const SheetSymbolPageFlags& flags, FontRegistry& fonts, PaintSink& sink) {
  const sch::SchRecord* record = document.record(slot);
  const auto* symbol = record == nullptr ? nullptr : record->get_if<V::SheetSymbol>();
  if (symbol == nullptr) return refuse_invalid_source("native SheetSymbol source differs");
  auto sheet_area = sheet_area_color(document);
  if (!sheet_area) return platform::forward_error(sheet_area);
  // The refusals below return without ending this group, so after a failure the sink is handed
  // back with the group still open.
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }

  const bool masked = view_masked(view, slot);
  const std::uint32_t dimmed = source_document::mask_dimmed_color(true, 0, *sheet_area);
  const std::uint32_t line = masked ? dimmed : static_cast<std::uint32_t>(symbol->color.value);
  const std::uint32_t fill = masked ? dimmed : static_cast<std::uint32_t>(symbol->area_color.value);

  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (!document.is_kind(slot, V::SheetSymbol)) return refuse_invalid_source("native SheetSymbol source differs");
  // A device sheet stands for a sheet kept elsewhere, drawn with a picture of its own.
  if (symbol->symbol_type.value == 1) return refuse_appearance(slot, "unqualified_native_sheet_recycle_image");
  const auto& bound = slot < document.sheet_name.size() ? document.sheet_name[slot] : source_document::OptionalSlot{};
  // A symbol without a bound SheetName is refused before any of its box is drawn.
  if (!bound.present) return refuse_appearance(slot, "unqualified_native_sheet_factory_name");
  const sch::SchRecord* name = document.record(bound.slot);
  if (name == nullptr || name->variant() != V::SheetName) return refuse_invalid_source("native bound sheet name differs");
  const bool repeated = sch::is_repeat_sheet_name(*name->get_if<V::SheetName>());

  if (auto drawn = paint_body(slot, *symbol, repeated, line, fill, view, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  // Covers the symbol's own list of points, entries and shown fields included. Each child runs the
  // schedule again for its own slot inside its own group.
  if (auto drawn = paint_sheet_schedule(document, slot, view, flags.junctions, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  const SheetSymbolChildContext context{view, sink, document, *sheet_area, masked, slot, *symbol, fonts, flags};
  if (auto drawn = paint_sheet_symbol_children(
          [&context](Slot child) { return paint_sheet_symbol_child(context, child); }, document, slot);
      !drawn) {
    return platform::forward_error(drawn);
  }
  return sink.end_group();
}

// Paints one child in a group of its own: first the child, then the markers and dots at its own
// position on top of it. The record's kind picks the painter, and a null record or any other kind
// is refused.
SourceRenderResult<void> paint_sheet_symbol_child(const SheetSymbolChildContext& context, Slot child) {
  const SourceDocument& document = context.document;
  const sch::SchRecord* record = document.record(child);
  const bool field = record != nullptr && (record->variant() == V::SheetName || record->variant() == V::FileName);
  // Taken before the group is opened, because closing a field's group needs the sink's state from
  // before it.
  const SinkCheckpoint checkpoint = context.sink.checkpoint();
  if (auto opened = begin_source_group(child, context.view.source_links, view_slot_count(context.view), context.sink);
      !opened) {
    return platform::forward_error(opened);
  }
  if (record != nullptr && record->variant() == V::SheetEntry) {
    if (auto drawn = paint_entry_child(context, child); !drawn) return platform::forward_error(drawn);
  } else if (field) {
    const sch::TextItemRecord& text =
        record->variant() == V::SheetName ? *record->get_if<V::SheetName>() : *record->get_if<V::FileName>();
    // Fields lie on the sheet and not on the symbol's fill, so they are dimmed towards the sheet's
    // area colour.
    const std::uint32_t color = source_document::mask_dimmed_color(
        view_masked(context.view, child), static_cast<std::uint32_t>(text.color.value), context.sheet_area_color);
    if (auto drawn = paint_sheet_symbol_field(child, context.view, color, context.fonts, context.sink); !drawn) {
      return platform::forward_error(drawn);
    }
  } else {
    return refuse_invalid_source("native sheet child source differs");
  }
  if (auto drawn = paint_sheet_schedule(document, child, context.view, context.flags.junctions, context.sink); !drawn) {
    return platform::forward_error(drawn);
  }
  // A name field is closed as a source leaf against the checkpoint; an entry's group is simply
  // ended.
  if (field) return context.sink.close_source_leaf(checkpoint);
  return context.sink.end_group();
}

}  // namespace norvex::schematic
