#include "schematic/source_sheet_schedule/sheet_symbol_schedule.hpp"

#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source_junction_native/native_junction.hpp"
#include "schematic/source_parameter_context/hotspot_marker.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;
using source_document::SourceItemRole;

bool present_symbol(const SourceDocument& d, Slot s) { return d.is_kind(s, V::SheetSymbol) && d.is_attached(s); }

source_document::OptionalSlot owner_link(const SourceDocument& d, Slot s) {
  return s < d.index.owners.size() ? d.index.owners[s] : source_document::OptionalSlot{};
}

const source_document::OptionalSlot& binding(const SourceDocument& d, Slot symbol, bool file) {
  static const source_document::OptionalSlot kNone;
  const auto& table = file ? d.file_name : d.sheet_name;
  return symbol < table.size() ? table[symbol] : kNone;
}

// Steps shared by the schedule and the bound-field check: the field's membership of its symbol.
SourceRenderResult<void> check_field_membership(const SourceDocument& d, Slot field, Slot symbol, bool file) {
  if (!present_symbol(d, symbol)) return std::unexpected(invalid_source_refusal("native sheet schedule owner differs"));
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

SourceRenderResult<void> paint_bound_field(const SheetSymbolChildPainter& paint_child, const SourceDocument& d,
                                           Slot symbol, bool file) {
  const auto& bound = binding(d, symbol, file);
  if (!bound.present) return std::unexpected(appearance_refusal(symbol, "unqualified_native_sheet_schedule_factory_field"));
  if (auto ok = check_field_membership(d, bound.slot, symbol, file); !ok) return ok;
  return paint_child(bound.slot);
}

// Where a child's hotspot mark goes; none for a field that is hidden or placed automatically.
SourceRenderResult<std::optional<NativeIntPoint>> child_hotspot(const SourceDocument& d, Slot symbol, Slot child) {
  const sch::SchRecord* record = d.record(child);
  if (record == nullptr) return std::unexpected(invalid_source_refusal("native sheet hotspot child differs"));
  if (record->variant() == V::SheetEntry) {
    auto sized = sized_sheet_entry(d, child, symbol);
    if (!sized) return std::unexpected(sized.error());
    return std::optional<NativeIntPoint>{NativeIntPoint{sized->x, sized->y}};
  }
  if (record->variant() == V::SheetName || record->variant() == V::FileName) {
    const sch::TextItemRecord* field =
        record->variant() == V::SheetName ? record->get_if<V::SheetName>() : record->get_if<V::FileName>();
    if (field->is_hidden.value || field->auto_position.value) return std::optional<NativeIntPoint>{};
    return std::optional<NativeIntPoint>{native_int_point(field->location)};
  }
  return std::unexpected(invalid_source_refusal("native sheet hotspot child differs"));
}

}  // namespace

SourceRenderResult<void> paint_sheet_symbol_children(const SheetSymbolChildPainter& paint_child,
                                                     const SourceDocument& document, Slot symbol) {
  if (symbol >= document.slot_count() || !present_symbol(document, symbol)) {
    return std::unexpected(invalid_source_refusal("native sheet schedule owner differs"));
  }
  for (const Slot child : document.index.children_of(symbol)) {
    const SourceItemRole role = document.role_of(child);
    if (role == SourceItemRole::SheetName || role == SourceItemRole::FileName) continue;
    if (auto sized = sized_sheet_entry(document, child, symbol); !sized) return std::unexpected(sized.error());
    if (auto drawn = paint_child(child); !drawn) return drawn;
  }
  if (auto drawn = paint_bound_field(paint_child, document, symbol, false); !drawn) return drawn;
  return paint_bound_field(paint_child, document, symbol, true);
}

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
  const std::int32_t distance =
      wrapping_add_i32(wrapping_mul_i32(e->distance_from_top.whole, 1000000), e->distance_from_top.fraction);
  if (sized.entry != entry || sized.symbol != symbol || sized.side != e->side.value || sized.distance != distance ||
      !owner_link(d, entry).is(symbol) || !d.is_attached(entry)) {
    return std::unexpected(invalid_source_refusal("native sized entry hotspot state differs"));
  }
  if (!d.index.childless(entry)) {
    return std::unexpected(appearance_refusal(entry, "unqualified_native_sheet_entry_hotspot_children"));
  }
  return sized;
}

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

SourceRenderResult<void> hotspot_junctions_at(const HotspotJunctionContext& context, NativeIntPoint point) {
  if (context.counter->marks > HotspotCounter::kLastMark) return {};
  if (auto drawn = paint_junctions_at(context.symbol, *context.view, point, *context.tables, *context.style, *context.sink);
      !drawn) {
    return drawn;
  }
  ++context.counter->marks;
  return {};
}

SourceRenderResult<void> hotspot_marker_at(const HotspotMarkerContext& context, NativeIntPoint point) {
  if (context.counter->marks > HotspotCounter::kLastMark) return {};
  if (auto drawn = source_parameter_context::emit_hotspot_marker(context.symbol, point, *context.view, *context.sink);
      !drawn) {
    return drawn;
  }
  ++context.counter->marks;
  return {};
}

SourceRenderResult<void> child_hotspot_junctions(const SourceDocument& document, const HotspotJunctionContext& context,
                                                 Slot child) {
  auto at = child_hotspot(document, context.symbol, child);
  if (!at) return std::unexpected(at.error());
  return *at ? hotspot_junctions_at(context, **at) : SourceRenderResult<void>{};
}

SourceRenderResult<void> child_hotspot_marker(const SourceDocument& document, const HotspotMarkerContext& context,
                                              Slot child) {
  auto at = child_hotspot(document, context.symbol, child);
  if (!at) return std::unexpected(at.error());
  return *at ? hotspot_marker_at(context, **at) : SourceRenderResult<void>{};
}

}  // namespace norvex::schematic
