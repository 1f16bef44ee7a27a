/*
 * Fills one `LocalScalarSources` in several walks over the document: components and pins first,
 * then wires, junctions and masks, then the named items kind by kind, with sheet entries last. The
 * ignore set is prepared before them all, because the extraction and the walks consult it. Named
 * items go through `collect_named_items`, whose returned index is used to complete some items
 * afterwards. A failure in any step makes the whole result an error.
 */
#pragma once

// The scalar sources of a parsed SchDoc for tests: components and pins by the extraction, wires,
// junctions, named items and compile masks read straight from the records (ports without their
// outline), so that whole sheets can be compiled before the compile's own source extraction
// exists.

#include <string>

#include "core/testing_expected.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_entry_point.hpp"
#include "design/internal/local_scalar/extract/components_and_pins.hpp"
#include "design/internal/local_scalar/extract/named_items.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_records.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::testing {

// The source point pairs whole and fraction per axis, while the result takes both whole parts
// first and then both fractions; the order of these four values matters.
inline ConnectivityPoint record_point(const sch::SchPoint& p) {
  return {p.x.whole, p.y.whole, p.x.fraction, p.y.fraction};
}

inline DesignResult<LocalScalarSources> sheet_sources(const sch::schdoc::SchDocument& document, std::string identity,
                                                      std::uint64_t sheet_unit_class = 0) {
  using sch::SchRecordVariant;
  auto ignore = source::prepare_source_ignore(document, {});
  if (!ignore) return platform::forward_error(ignore);
  LocalScalarSources sources;
  // Set before the context below is built, since the context is given this member; `identity` is
  // moved from here and must not be read again.
  sources.source_sheet = std::move(identity);
  sources.sheet_unit_class = sheet_unit_class;
  // Points at `ignore`, which therefore has to live as long as the context is used.
  const source::SourceExtractionContext context{sources.source_sheet, &document, &*ignore};
  if (auto extracted = extract::extract_components_and_pins(context, sources, {}); !extracted) {
    return platform::forward_error(extracted);
  }
  // A record without a unique id gives an empty string and no error, so ids taken from here may be
  // empty and need not be distinct.
  auto uid = [](const sch::SchRecord& record) {
    return record.common().unique_id.has_value() ? std::string(record.common().unique_id.view()) : std::string();
  };
  auto add = [&](NamedItemKind kind, std::string_view name, const sch::SchPoint& at, const std::string& id) {
    return extract::collect_named_items(sources, kind, name, record_point(at), id, std::nullopt);
  };
  // Holds the latest outcome of adding an item. The callbacks return nothing and so cannot end a
  // walk; after a failure they see it here and return at once, which also keeps the first error
  // from being overwritten. The starting 0 only means success and is never used as an index.
  DesignResult<std::uint64_t> added = 0;
  source::for_each_physical_record(document, [&](const sch::SchRecord& record, const sch::schdoc::ObjectHandle& handle,
                                                 const sch::schdoc::OptionalOwnerRef&, const source::WarehouseSlot&) {
    if (!added || ignore->excludes(handle)) return;
    if (const auto* wire = record.get_if<SchRecordVariant::Wire>()) {
      ConnectivityWire row;
      for (const sch::SchPoint& vertex : wire->vertices) row.points.push_back(record_point(vertex));
      row.wire_uid = uid(record);
      sources.wires.push_back(std::move(row));
    } else if (const auto* junction = record.get_if<SchRecordVariant::Junction>()) {
      sources.junctions.push_back(record_point(junction->graphical.location));
    } else if (const auto* mask = record.get_if<SchRecordVariant::CompileMask>(); mask && !mask->collapsed.value) {
      // Only masks that are not collapsed get here. The two corners may be any opposite pair, so
      // each axis is put in order: corners (10, 0) and (0, 20) give minima of 0 and 0 and maxima
      // of 1000000 and 2000000.
      const ConnectivityPoint a = record_point(mask->graphical.location);
      const ConnectivityPoint b = record_point(mask->corner);
      sources.compile_masks.push_back({std::min(netlist::composed_x(a), netlist::composed_x(b)),
                                       std::min(netlist::composed_y(a), netlist::composed_y(b)),
                                       std::max(netlist::composed_x(a), netlist::composed_x(b)),
                                       std::max(netlist::composed_y(a), netlist::composed_y(b))});
    }
  });
  // Named items by kind, each kind in record order.
  std::uint64_t label_ordinal = 0;
  source::for_each_physical_record(document, [&](const sch::SchRecord& record, const sch::schdoc::ObjectHandle& handle,
                                                 const sch::schdoc::OptionalOwnerRef&, const source::WarehouseSlot&) {
    const auto* label = record.get_if<SchRecordVariant::NetLabel>();
    if (label == nullptr) return;
    // Counted before the tests below, so that a skipped label still uses up its number: if the
    // first of three labels is empty, the other two become "net_label:1" and "net_label:2".
    const std::uint64_t ordinal = label_ordinal++;
    if (!added || ignore->excludes(handle) || label->text.value.empty()) return;
    added = add(NamedItemKind::NetLabel, label->text.value, label->graphical.location, uid(record));
    // The index exists only when the add succeeded, hence the test before it is used.
    if (added) sources.named_items[*added].source_occurrence = "net_label:" + std::to_string(ordinal);
  });
  // One walk for each variant puts all power ports before the cross-sheet connectors, however the
  // records are mixed in the document.
  for (const SchRecordVariant variant : {SchRecordVariant::PowerPort, SchRecordVariant::CrossSheetConnector}) {
    source::for_each_physical_record(document, [&](const sch::SchRecord& record,
                                                   const sch::schdoc::ObjectHandle& handle,
                                                   const sch::schdoc::OptionalOwnerRef&, const source::WarehouseSlot&) {
      if (!added || ignore->excludes(handle) || record.variant() != variant) return;
      // Not null, because the callback has already returned for a record of another variant.
      const auto* power = variant == SchRecordVariant::PowerPort
                              ? record.get_if<SchRecordVariant::PowerPort>()
                              : record.get_if<SchRecordVariant::CrossSheetConnector>();
      if (power->text.value.empty()) return;
      added =
          add(variant == SchRecordVariant::PowerPort ? NamedItemKind::PowerPort : NamedItemKind::CrossSheetConnector,
              power->text.value, power->graphical.location, uid(record));
    });
  }
  source::for_each_physical_record(document, [&](const sch::SchRecord& record, const sch::schdoc::ObjectHandle& handle,
                                                 const sch::schdoc::OptionalOwnerRef&, const source::WarehouseSlot&) {
    const auto* port = record.get_if<SchRecordVariant::Port>();
    if (!added || port == nullptr || ignore->excludes(handle) || port->name.value.empty()) return;
    added = add(NamedItemKind::Port, port->name.value, port->graphical.location, uid(record));
  });
  // Failures kept during the walks come out here, before the sheet entries are begun.
  if (!added) return platform::forward_error(added);
  // Entries are read through their symbol because their position is relative to its location and
  // size.
  auto symbols = source::bind_sheet_symbol_fields(document, *ignore);
  if (!symbols) return platform::forward_error(symbols);
  for (const source::SheetSymbolFields& symbol : *symbols) {
    const auto* record = symbol.symbol.record->get_if<SchRecordVariant::SheetSymbol>();
    const std::string symbol_id = uid(*symbol.symbol.record);
    for (const source::OrdinalSourceField& field : symbol.entries) {
      const auto* entry = field.field.record->get_if<SchRecordVariant::SheetEntry>();
      if (entry->name.value.view().empty()) continue;
      // Both fractional distances are passed as 0, so the offset is made of whole steps: a
      // distance of 3 on the left side lies 30 whole units below the symbol's location.
      const compiler_parts::SheetEntryPlacement placement{record->x_size.value,
                                                          record->x_size_frac.value,
                                                          record->y_size.value,
                                                          record->y_size_frac.value,
                                                          entry->side.value,
                                                          entry->distance_from_top.whole,
                                                          0,
                                                          0};
      auto point = compiler_parts::sheet_entry_connection_point(record_point(record->location), placement);
      if (!point) return platform::forward_error(point);
      // The symbol's id is part of the key, so entries of the same name on symbols with different
      // ids keep different keys. For a symbol without an id the key starts with the underscore.
      const std::string key = symbol_id + "_" + std::string(entry->name.value.view());
      // Called directly and not through `add`, which expects a record's point, while this one is
      // already computed.
      auto index = extract::collect_named_items(sources, NamedItemKind::SheetEntry, entry->name.value.view(), *point,
                                                key, std::nullopt);
      if (!index) return platform::forward_error(index);
      sources.named_items[*index].parent_sheet_symbol = symbol_id;
    }
  }
  return sources;
}

}  // namespace norvex::design::internal::local_scalar::testing
