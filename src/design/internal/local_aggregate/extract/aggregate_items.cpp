/*
 * Turns net labels, power ports, ports and sheet entries into aggregate items of one common shape,
 * leaving out what a compile mask covers. Each kind has its own pass, which works out the points
 * and identities and hands them to a shared push function that drops nameless items. Items are
 * appended in the order of the passes, and ports also fill a separate port list. Allocation and
 * arithmetic failures are returned as errors naming the resource, and the first one ends the
 * extraction.
 */
#include "design/internal/local_aggregate/extract/aggregate_items.hpp"

#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/geometry/geometry.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_entry_point.hpp"
#include "core/seeded_hash.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/unique_element_ids.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using sch::SchRecordVariant;
using local_scalar::stored_point;
using source::HandleSet;

// Copies of a text into several fields, each copy failing under its own resource.
struct TextCopy {
  // Points into an object of the caller, which must stay in place until the copies are made.
  std::string* target;
  std::string_view resource;
};
// Stops at the first copy that fails, when the earlier targets are already filled; the callers
// then abandon the object being filled.
DesignResult<void> copy_into(std::string_view text, std::initializer_list<TextCopy> copies) {
  for (const TextCopy& copy : copies) {
    auto made = try_copy_string(text, kExtractPhase, copy.resource);
    if (!made) return platform::forward_error(made);
    *copy.target = std::move(*made);
  }
  return {};
}

// The net labels whose owner is an active component, found in one walk by each label's owner.
DesignResult<HandleSet> component_owned_labels(const source::SourceExtractionContext& context) {
  auto bound = source::shared_component_fields(*context.document, *context.ignore);
  if (!bound) return platform::forward_error(bound);
  // The pointer is taken from the bound result, so that result has to stay in scope while the
  // components are read.
  const std::vector<source::ComponentFields>* components = bound->get();
  // The set inserts return no allocation result to check, so they run inside an allocation site
  // marked with their resource name.
  return with_allocation_site(kExtractPhase, [&](AllocationSite& site) -> DesignResult<HandleSet> {
    site.mark("component_owned_aggregate_labels", 1);
    HandleSet owners;
    for (const auto& component : *components) owners.insert(component.component.handle);
    HandleSet owned;
    for (sch::schdoc::Warehouse w : {sch::schdoc::Warehouse::FileHeader, sch::schdoc::Warehouse::Additional}) {
      const auto& records = context.document->in(w);
      // Records, handles and owners are parallel lists; taking the shortest length keeps the index
      // valid in all three.
      const std::size_t n = std::min({records.records.size(), records.handles.size(), records.owners.size()});
      for (std::size_t i = 0; i < n; ++i) {
        if (records.records[i].variant() != SchRecordVariant::NetLabel) continue;
        const auto owner = records.owners[i];
        const auto handle = records.handles[i];
        // A label counts only if its owner is one of the bound components and it takes part
        // itself. Labels without an owner stay out of the set and go on as ordinary labels.
        if (owner && owners.contains(*owner) && context.takes_part(handle)) owned.insert(handle);
      }
    }
    return owned;
  });
}

// The ordinal comes from the walk and not from a count of kept labels. If the third label is kept
// and the second is masked, the third is still net_label:2.
DesignResult<void> extract_labels(const source::SourceExtractionContext& context, AggregateSource& source,
                                  const std::vector<CompileMaskRect>& masks) {
  // The owned labels are gathered before the walk, so that each label needs one set lookup instead
  // of a search through the components.
  auto owned = component_owned_labels(context);
  if (!owned) return platform::forward_error(owned);
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_net_label(walk, *context.ignore, ordinal)) {
    if (owned->contains(step->handle)) continue;
    const auto* label = step->record->get_if<SchRecordVariant::NetLabel>();
    const ConnectivityPoint location = stored_point(label->graphical.location);
    if (masked_by_any(masks, location)) continue;
    AggregateItemIdentities ids;
    // A label has a single stored id, which serves as both element and object id; without one,
    // both stay empty. Two labels with the same id are not told apart here, but their occurrence
    // ids differ.
    if (auto copied = copy_into(stored_uid_or_empty(label->graphical.common),
                                {{&ids.element_id, "aggregate_item_element_id"},
                                 {&ids.object_id, "aggregate_item_object_id"}});
        !copied) {
      return copied;
    }
    auto occurrence = numbered_text("net_label:", step->ordinal, kExtractPhase, "label_source_occurrence");
    if (!occurrence) return platform::forward_error(occurrence);
    ids.source_occurrence_id = std::move(*occurrence);
    if (auto pushed = push_aggregate_item(source.items, AggregateItemKind::NetLabel, label->text.value.view(), {},
                                          {location}, std::move(ids));
        !pushed) {
      return pushed;
    }
  }
  return {};
}

// Unlike labels and ports, a power port takes its stored unique id as its occurrence id as well.
// Without a stored id the three identities are empty, and the ordinal is needed only to drive the
// walk.
DesignResult<void> extract_power_ports(const source::SourceExtractionContext& context, AggregateSource& source,
                                       const std::vector<CompileMaskRect>& masks) {
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_power_port(walk, *context.ignore, ordinal)) {
    const auto* port = step->record->get_if<SchRecordVariant::PowerPort>();
    const ConnectivityPoint location = stored_point(port->graphical.location);
    if (masked_by_any(masks, location)) continue;
    AggregateItemIdentities ids;
    if (auto copied = copy_into(stored_uid_or_empty(port->graphical.common),
                                {{&ids.element_id, "aggregate_item_element_id"},
                                 {&ids.object_id, "aggregate_item_object_id"},
                                 {&ids.source_occurrence_id, "aggregate_item_source_occurrence_id"}});
        !copied) {
      return copied;
    }
    if (auto pushed = push_aggregate_item(source.items, AggregateItemKind::PowerPort, port->text.value.view(), {},
                                          {location}, std::move(ids));
        !pushed) {
      return pushed;
    }
  }
  return {};
}

// Whether one mask holds the port's location and every one of its points.
bool port_masked(const std::vector<CompileMaskRect>& masks, const ConnectivityPoint& location,
                 const std::vector<ConnectivityPoint>& points) {
  // The location and the points must lie in the same mask: two masks that each cover one end do
  // not hide the port. For a mask up to x 6000, a port from 5900 to 6400 passes the location test
  // but fails at its far end. With an empty point list the location alone would decide.
  for (const CompileMaskRect& mask : masks) {
    if (!mask.strictly_contains(location)) continue;
    bool all = true;
    for (const ConnectivityPoint& point : points) all = all && mask.strictly_contains(point);
    if (all) return true;
  }
  return false;
}

// A port leaves two traces: a row in the port list and a named item. The row is added even for an
// empty name, which the item push drops, so the two lists can differ in length; the shared ordinal
// links them.
DesignResult<void> extract_ports(const source::SourceExtractionContext& context, AggregateSource& source,
                                 const std::vector<CompileMaskRect>& masks) {
  source::SourceRecordWalk walk(*context.document);
  std::uint64_t ordinal = 0;
  while (const auto step = source::next_unignored_port(walk, *context.ignore, ordinal)) {
    const auto* port = step->record->get_if<SchRecordVariant::Port>();
    // The width goes through mils as the drawing does, so a stored width and fraction that
    // overlap are read as one length.
    const sch::SchCoord width = sch::coord_from_mils(sch::coord_to_mils(port->width.value));
    const ConnectivityPoint location = stored_point(port->graphical.location);
    auto points = port_connection_points(location, width.whole, width.fraction, port->style.value);
    if (!points) return platform::forward_error(points);
    // The mask test comes before anything is stored, so a masked port appears in neither list.
    if (port_masked(masks, location, *points)) continue;
    if (auto room = reserve_more(source.ports, 1, kExtractPhase, "aggregate_source_ports"); !room) return room;
    const std::string_view name = port->name.value.view();
    const std::string_view uid = stored_uid_or_empty(port->graphical.common);
    AggregateSourcePort row;
    row.ordinal = step->ordinal;
    if (auto copied = copy_into(name, {{&row.name, "aggregate_source_port_name"}}); !copied) return copied;
    if (auto copied = copy_into(uid, {{&row.uid, "aggregate_source_port_uid"}}); !copied) return copied;
    // The row is complete before the item is built; name and uid remain readable afterwards
    // because they are views of the record and not of the row.
    source.ports.push_back(std::move(row));
    AggregateItemIdentities ids;
    auto occurrence = numbered_text("port:", step->ordinal, kExtractPhase, "aggregate_item_source_occurrence_id");
    if (!occurrence) return platform::forward_error(occurrence);
    ids.source_occurrence_id = std::move(*occurrence);
    if (auto copied = copy_into(uid, {{&ids.element_id, "aggregate_port_element_id"},
                                      {&ids.object_id, "aggregate_port_object_id"}});
        !copied) {
      return copied;
    }
    // The points are moved into the item here, after their last use in the mask test.
    if (auto pushed = push_aggregate_item(source.items, AggregateItemKind::Port, name, port->harness_type.value.view(),
                                          std::move(*points), std::move(ids));
        !pushed) {
      return pushed;
    }
  }
  return {};
}

// Walks the bound symbols and, within each, its entries. An entry's element id is made from the
// symbol's identity and the entry's name, while its occurrence id rests on ordinals alone and so
// does not depend on names.
DesignResult<void> extract_sheet_entries(const source::SourceExtractionContext& context, AggregateSource& source,
                                         const std::vector<CompileMaskRect>& masks) {
  // One set serves the whole document, so ids stay unique across symbols as well as within one.
  source::UniqueElementIds element_ids(kExtractPhase, "aggregate_element_id_set");
  auto symbols = source::bind_sheet_symbol_fields(*context.document, *context.ignore);
  if (!symbols) return platform::forward_error(symbols);
  for (const source::SheetSymbolFields& bound : *symbols) {
    const auto* symbol = bound.symbol.record->get_if<SchRecordVariant::SheetSymbol>();
    // Two parents are kept: the stored unique id, which may be empty, and an identity that falls
    // back to the symbol's ordinal, such as sheet_symbol:1.
    const std::string_view symbol_uid = source::sheet_symbol_unique_id(*symbol);
    auto parent = source::sheet_symbol_identity(bound, kExtractPhase, "sheet_entry_parent");
    if (!parent) return platform::forward_error(parent);
    std::string_view document_name;
    // A symbol need not have a file name record; the document name is then empty.
    if (bound.sheet_file_name) {
      document_name = bound.sheet_file_name->record->get_if<SchRecordVariant::FileName>()->text.value.view();
    }
    for (const source::OrdinalSourceField& bound_entry : bound.entries) {
      const auto* entry = bound_entry.field.record->get_if<SchRecordVariant::SheetEntry>();
      const local_scalar::compiler_parts::SheetEntryPlacement placement{
          symbol->x_size.value, symbol->x_size_frac.value, symbol->y_size.value,
          symbol->y_size_frac.value, entry->side.value, entry->distance_from_top.whole,
          0, entry->distance_from_top.fraction};
      // The point is derived from the symbol's corner, size and side. For a symbol at (3000,3000)
      // mils and 1000 wide, an entry 100 down the left side is at (3000,2900), and on the right
      // side at (4000,2900).
      auto point = local_scalar::compiler_parts::sheet_entry_connection_point(stored_point(symbol->location), placement);
      if (!point) return platform::forward_error(point);
      // Masked entries are skipped before the id set is touched, so they never cause a duplicate
      // suffix on a visible entry.
      if (masked_by_any(masks, *point)) continue;
      const std::string_view name = entry->name.value.view();
      // The length covers the parent, one underscore and the name: "ABC" and "D" need 5. The sum
      // is checked, and the room is reserved up front so that the appends below need not grow the
      // text.
      auto length = checked_add(parent->size() + 1, name.size(), kExtractPhase, "aggregate_items");
      if (!length) return platform::forward_error(length);
      auto candidate = reserve_text(*length, kExtractPhase, "sheet_entry_element_id");
      if (!candidate) return platform::forward_error(candidate);
      candidate->append(*parent);
      candidate->push_back('_');
      candidate->append(name);
      AggregateItemIdentities ids;
      // A repeated id gets a suffix: the second ABC_D becomes ABC_D:duplicate:1. The result
      // depends on the order of the entries. A nameless entry also registers its id here, although
      // the push below drops it.
      auto element = element_ids.unique(std::move(*candidate));
      if (!element) return platform::forward_error(element);
      ids.element_id = std::move(*element);
      auto occurrence =
          numbered_text("sheet_symbol:", bound.symbol_ordinal, kExtractPhase, "aggregate_item_source_occurrence_id");
      if (!occurrence) return platform::forward_error(occurrence);
      occurrence->append(":entry:");
      append_decimal(*occurrence, bound_entry.ordinal);
      ids.source_occurrence_id = std::move(*occurrence);
      if (auto copied = copy_into(stored_uid_or_empty(entry->common), {{&ids.object_id, "sheet_entry_uid"}});
          !copied) {
        return copied;
      }
      // The parent is copied and not moved, because the following entries of the same symbol still
      // need it.
      if (auto copied = copy_into(*parent, {{&ids.parent, "sheet_entry_parent"}}); !copied) return copied;
      if (auto copied = copy_into(symbol_uid, {{&ids.authored_parent, "sheet_entry_authored_parent"}}); !copied) {
        return copied;
      }
      if (auto copied = copy_into(document_name, {{&ids.parent_document_name, "sheet_entry_parent_document_name"}});
          !copied) {
        return copied;
      }
      if (auto pushed = push_aggregate_item(source.items, AggregateItemKind::SheetEntry, name,
                                            entry->harness_type.value.view(), {*point}, std::move(ids));
          !pushed) {
        return pushed;
      }
    }
  }
  return {};
}

}  // namespace

DesignResult<void> push_aggregate_item(std::vector<AggregateItem>& items, AggregateItemKind kind,
                                       std::string_view name, std::string_view harness_type,
                                       std::vector<ConnectivityPoint> points, AggregateItemIdentities identities) {
  // An item without a name or a point is left out and reported as success, so callers need no
  // check of their own and cannot tell the two outcomes apart.
  if (name.empty() || points.empty()) return {};
  // Room is made before the copies, so the emplace at the end does not have to grow the list.
  if (auto room = reserve_more(items, 1, kExtractPhase, "aggregate_items"); !room) return room;
  auto copied = try_copy_string(name, kExtractPhase, "aggregate_item_name");
  if (!copied) return platform::forward_error(copied);
  std::string type;
  // An empty harness type needs no copy; the item then holds an empty text.
  if (!harness_type.empty()) {
    auto typed = try_copy_string(harness_type, kExtractPhase, "aggregate_item_harness_type");
    if (!typed) return platform::forward_error(typed);
    type = std::move(*typed);
  }
  // The texts are copied first, so that the item is made in its place only once nothing can
  // refuse it: an item is many texts to move.
  items.emplace_back(std::move(identities), std::move(*copied), std::move(type), std::move(points), kind);
  return {};
}

// The order of the passes fixes the order of the items: labels, power ports, ports, sheet entries.
// When a pass fails, the items of earlier passes remain in the source, and the caller has to
// discard it.
DesignResult<void> extract_aggregate_items(const source::SourceExtractionContext& context, AggregateSource& source,
                                           const std::vector<CompileMaskRect>& compile_masks) {
  if (auto done = extract_labels(context, source, compile_masks); !done) return done;
  if (auto done = extract_power_ports(context, source, compile_masks); !done) return done;
  if (auto done = extract_ports(context, source, compile_masks); !done) return done;
  return extract_sheet_entries(context, source, compile_masks);
}

}  // namespace norvex::design::internal::local_aggregate
