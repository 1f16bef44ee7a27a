/*
 * Paints a sheet symbol's children in a fixed order and, in separate passes, puts hotspot markers
 * and junction dots at the points of a symbol, entry or name field. Before a child is painted or
 * gives a point, the document's record, owner link, role and prepared tables are compared, and a
 * mismatch ends the work with a refusal instead of a partial guess. The passes share one walker,
 * SchedulePass, which differs between them only in its draw callback and refusal text. Errors
 * return through std::expected-style results, so whatever was drawn before a refusal has already
 * gone out.
 */
#include "schematic/source_sheet_schedule/sheet_symbol_schedule.hpp"

#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source_contacts/hotspots.hpp"
#include "schematic/source_parameter_context/hotspot_marker.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;
using source_document::SourceItemRole;

bool present_symbol(const SourceDocument& d, Slot s) { return d.is_kind(s, V::SheetSymbol) && d.is_attached(s); }

// A slot past the end of the owners table yields a default link instead of an out-of-range read;
// callers then test `present` or `is` on it.
source_document::OptionalSlot owner_link(const SourceDocument& d, Slot s) {
  return s < d.index.owners.size() ? d.index.owners[s] : source_document::OptionalSlot{};
}

// Returns a reference, so the fallback for a short table is a static object that outlives the
// call. Otherwise the reference points into the document's own table and lasts only as long as
// that table is unchanged.
const source_document::OptionalSlot& binding(const SourceDocument& d, Slot symbol, bool file) {
  static const source_document::OptionalSlot kNone;
  const auto& table = file ? d.file_name : d.sheet_name;
  return symbol < table.size() ? table[symbol] : kNone;
}

// Steps shared by the schedule and the bound-field check: the field's membership of its symbol.
SourceRenderResult<void> check_field_membership(const SourceDocument& d, Slot field, Slot symbol, bool file) {
  if (!present_symbol(d, symbol)) return std::unexpected(invalid_source_refusal("native sheet schedule owner differs"));
  // Role, owner link, attachment and record kind are stored separately, so all four must agree. A
  // FileName record bound in the sheet-name table, for example, fails here on its kind.
  const SourceItemRole role = file ? SourceItemRole::FileName : SourceItemRole::SheetName;
  if (d.role_of(field) != role || !owner_link(d, field).is(symbol) || !d.is_attached(field) ||
      !d.is_kind(field, file ? V::FileName : V::SheetName)) {
    return std::unexpected(invalid_source_refusal("native bound sheet field membership differs"));
  }
  if (!d.index.childless(field)) {
    return std::unexpected(appearance_refusal(field, "unqualified_native_sheet_field_hotspot_children"));
  }
  return {};
}

// Precondition: the slot holds a SheetName or FileName record. Neither pointer is tested here, so
// call it only once the kind is established, as bound_field does through check_field_membership
// and visit does with its own kind test.
const sch::TextItemRecord& text_item(const SourceDocument& d, Slot field) {
  const sch::SchRecord* record = d.record(field);
  return record->variant() == V::SheetName ? *record->get_if<V::SheetName>() : *record->get_if<V::FileName>();
}

SourceRenderResult<void> paint_bound_field(const SheetSymbolChildPainter& paint_child, const SourceDocument& d,
                                           Slot symbol, bool file) {
  const auto& bound = binding(d, symbol, file);
  if (!bound.present) return std::unexpected(appearance_refusal(symbol, "unqualified_native_sheet_schedule_factory_field"));
  if (auto ok = check_field_membership(d, bound.slot, symbol, file); !ok) return ok;
  return paint_child(bound.slot);
}

}  // namespace

// Checks and painting alternate child by child: a refusal at the third entry comes after the first
// two were painted.
SourceRenderResult<void> paint_sheet_symbol_children(const SheetSymbolChildPainter& paint_child,
                                                     const SourceDocument& document, Slot symbol) {
  if (symbol >= document.slot_count() || !present_symbol(document, symbol)) {
    return std::unexpected(invalid_source_refusal("native sheet schedule owner differs"));
  }
  for (const Slot child : document.index.children_of(symbol)) {
    const SourceItemRole role = document.role_of(child);
    // The name fields are painted after the loop through the symbol's bindings; without this skip
    // they would be painted twice. A child in another role that is not a SheetEntry is refused by
    // sized_sheet_entry, not passed over.
    if (role == SourceItemRole::SheetName || role == SourceItemRole::FileName) continue;
    if (auto sized = sized_sheet_entry(document, child, symbol); !sized) return platform::forward_error(sized);
    if (auto drawn = paint_child(child); !drawn) return drawn;
  }
  if (auto drawn = paint_bound_field(paint_child, document, symbol, false); !drawn) return drawn;
  return paint_bound_field(paint_child, document, symbol, true);
}

// Returns a copy of the entry's prepared anchor, but only if it still describes the live record
// under this symbol. Nothing is recomputed or repaired on a mismatch.
SourceRenderResult<source_document::SheetEntryAnchor> sized_sheet_entry(const SourceDocument& d, Slot entry,
                                                                        Slot symbol) {
  const sch::SchRecord* record = d.record(entry);
  const auto* e = record == nullptr ? nullptr : record->get_if<V::SheetEntry>();
  if (e == nullptr) return std::unexpected(appearance_refusal(entry, "unqualified_native_sheet_schedule_spatial_child"));
  if (!present_symbol(d, symbol)) return std::unexpected(invalid_source_refusal("native sheet schedule owner differs"));
  if (entry >= d.entry_anchors.size() || !d.entry_anchors[entry].present) {
    return std::unexpected(invalid_source_refusal("native sheet entry is not sizing-prepared"));
  }
  const source_document::SheetEntryAnchor& sized = d.entry_anchors[entry];
  // Joins the two parts into one 32-bit distance in millionths of the whole unit: whole 3 and
  // fraction 250000 give 3250000. Wrapping arithmetic keeps large values defined: whole 2148 gives
  // 2148000000, which wraps to -2146967296.
  const std::int32_t distance =
      wrapping_add_i32(wrapping_mul_i32(e->distance_from_top.whole, 1000000), e->distance_from_top.fraction);
  // Catches an anchor left stale by a later change of side, distance or owner, whose x and y would
  // otherwise be used as a point.
  if (sized.entry != entry || sized.symbol != symbol || sized.side != e->side.value || sized.distance != distance ||
      !owner_link(d, entry).is(symbol) || !d.is_attached(entry)) {
    return std::unexpected(invalid_source_refusal("native sized entry hotspot state differs"));
  }
  if (!d.index.childless(entry)) {
    return std::unexpected(appearance_refusal(entry, "unqualified_native_sheet_entry_hotspot_children"));
  }
  return sized;
}

// Goes from the field up to its owner and back down: the owner's binding must name this same
// field. A field that links to a symbol but is not the one bound there is refused.
SourceRenderResult<void> check_bound_sheet_field(const SourceDocument& d, Slot field) {
  const auto owner = owner_link(d, field);
  if (!owner.present) return std::unexpected(invalid_source_refusal("native bound field hotspot owner is absent"));
  const bool file = d.is_kind(field, V::FileName);
  if (!file && !d.is_kind(field, V::SheetName)) {
    return std::unexpected(invalid_source_refusal("native bound field hotspot family differs"));
  }
  if (!binding(d, owner.slot, file).is(field)) return std::unexpected(invalid_source_refusal("native bound field is not current"));
  return check_field_membership(d, field, owner.slot, file);
}

namespace {

// One pass of the schedule: every point of the object handed to `draw`, counted.
struct SchedulePass {
  const SourceDocument& d;
  const source_contacts::HotspotDraw& draw;
  // Refusal text for a missing record or unsupported kind, so the caller can tell which pass
  // failed.
  std::string_view family_reason;
  // Starts at 0 in each pass, so markers and junction dots are counted separately.
  std::int32_t counter = 0;

  SourceRenderResult<void> point(NativeIntPoint at) { return source_contacts::hotspot_step(counter, at, draw); }

  // A bound field reached through its symbol: no point when hidden or placed automatically.
  SourceRenderResult<void> bound_field(Slot symbol, bool file) {
    const auto& bound = binding(d, symbol, file);
    if (!bound.present) {
      return std::unexpected(appearance_refusal(symbol, "unqualified_native_sheet_schedule_factory_field"));
    }
    // An unadmitted bound field is a refusal, whereas an unadmitted symbol or entry given to visit
    // simply yields no points.
    if (!d.is_admitted(bound.slot)) {
      return std::unexpected(invalid_source_refusal("native bound sheet field membership differs"));
    }
    if (auto ok = check_field_membership(d, bound.slot, symbol, file); !ok) return ok;
    const sch::TextItemRecord& field = text_item(d, bound.slot);
    if (field.is_hidden.value || field.auto_position.value) return {};
    return point(native_int_point(field.location));
  }

  // Yields one point for an entry or a manually placed field, and several for a symbol. A symbol
  // with three entries, a visible manually placed SheetName and an automatically placed FileName
  // gives 3 + 1 + 0 = 4.
  SourceRenderResult<void> visit(Slot slot) {
    const sch::SchRecord* record = d.record(slot);
    if (record == nullptr) return std::unexpected(invalid_source_refusal(family_reason));
    const V kind = record->variant();
    if (kind == V::SheetName || kind == V::FileName) {
      if (auto ok = check_bound_sheet_field(d, slot); !ok) return ok;
      const sch::TextItemRecord& field = text_item(d, slot);
      // Only automatic placement suppresses the point on this path; the hidden flag is consulted
      // when the field is reached through its symbol.
      if (field.auto_position.value) return {};
      return point(native_int_point(field.location));
    }
    if (kind != V::SheetSymbol && kind != V::SheetEntry) return std::unexpected(invalid_source_refusal(family_reason));
    // The bound is tested first because the next step indexes the table directly.
    if (slot >= d.admitted.size()) {
      return std::unexpected(invalid_source_refusal("native sheet hotspot source slot is absent"));
    }
    if (d.admitted[slot] == 0) return {};
    if (kind == V::SheetEntry) {
      const auto owner = owner_link(d, slot);
      if (!owner.present) return std::unexpected(invalid_source_refusal("native entry hotspot owner is absent"));
      auto sized = sized_sheet_entry(d, slot, owner.slot);
      if (!sized) return platform::forward_error(sized);
      return point({sized->x, sized->y});
    }
    // Same order as paint_sheet_symbol_children: entries, then SheetName, then FileName. The order
    // decides which points come first in the count.
    for (const Slot child : d.index.children_of(slot)) {
      const SourceItemRole role = d.role_of(child);
      if (role == SourceItemRole::SheetName || role == SourceItemRole::FileName) continue;
      auto sized = sized_sheet_entry(d, child, slot);
      if (!sized) return platform::forward_error(sized);
      if (auto ok = point({sized->x, sized->y}); !ok) return ok;
    }
    if (auto ok = bound_field(slot, false); !ok) return ok;
    return bound_field(slot, true);
  }
};

}  // namespace

SourceRenderResult<void> paint_sheet_schedule(const SourceDocument& document, Slot slot, const SourceView& view,
                                              PaintSink& sink) {
  return paint_sheet_schedule(document, slot, view, page_junction_settings(document), sink);
}

SourceRenderResult<void> paint_sheet_schedule(const SourceDocument& document, Slot slot, const SourceView& view,
                                              const PageJunctionSettings& settings, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // Compares addresses, so a view built on an equal copy of the document is refused too.
  if (view.document != &document) return std::unexpected(invalid_source_refusal("native sheet view index differs"));
  if (settings.draw_hotspots) {
    // The pass keeps a reference to this callback, and the callback captures locals by reference,
    // so both must stay in scope until visit returns.
    const source_contacts::HotspotDraw marker = [&](NativeIntPoint at) {
      return source_parameter_context::emit_hotspot_marker(slot, at, view, sink);
    };
    SchedulePass markers{document, marker, "native sheet DrawHotSpots family differs"};
    if (slot >= document.slot_count()) return std::unexpected(invalid_source_refusal(markers.family_reason));
    if (auto marked = markers.visit(slot); !marked) return marked;
  }
  // By now the marker pass may have written to the sink; a refusal from here on stops only the
  // dots.
  if (auto admitted = admit_view(view); !admitted) return admitted;
  if (slot >= document.admitted.size()) {
    return std::unexpected(invalid_source_refusal("native sheet hotspot source slot is absent"));
  }
  // Succeeds without dots. This also covers a SheetName or FileName slot, for which visit makes no
  // admission test of its own.
  if (document.admitted[slot] == 0) return {};
  const source_contacts::HotspotDraw dots = [&](NativeIntPoint at) {
    return paint_contact_dots_at(slot, view, at, settings.style, sink);
  };
  SchedulePass junctions{document, dots, "native sheet hotspot source differs"};
  if (slot >= document.slot_count()) return std::unexpected(invalid_source_refusal(junctions.family_reason));
  return junctions.visit(slot);
}

}  // namespace norvex::schematic
