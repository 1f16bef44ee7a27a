/*
 * Builds small aggregate inputs in memory and runs the inter-sheet builder on them. The free
 * functions return single records with ids derived from their names, so a test spells out just
 * what matters to it. Project gathers sheets, symbols and placements, and build hands them over
 * together. Nothing here checks that the ids used in the separate lists agree, so a test must use
 * the same ids throughout.
 */
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "design/internal/inter_sheet_aggregate/builder_parts/aggregate_builder.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts::testing {

// Hand-built sheets, symbols and placements for the builder tests.

inline local_aggregate::AggregateItem item(local_aggregate::AggregateItemKind kind, std::string name,
                                           std::string type = "", std::string occurrence = "", std::string owner = "",
                                           local_aggregate::ConnectivityPoint at = {}) {
  // The ids all come from the occurrence, which falls back to the name. port("A") gets occurrence
  // A, object id obj:A and element id el:A, and two items of one name share all three unless the
  // test passes an occurrence.
  local_aggregate::AggregateItem i;
  i.kind = kind;
  i.name = std::move(name);
  i.harness_type = std::move(type);
  i.points = {at};
  // name has been moved from by now, so the fallback reads i.name.
  i.source_occurrence_id = occurrence.empty() ? i.name : std::move(occurrence);
  i.object_id = "obj:" + i.source_occurrence_id;
  i.element_id = "el:" + i.source_occurrence_id;
  i.parent = std::move(owner);
  return i;
}
inline local_aggregate::AggregateItem port(std::string name, std::string type = "", std::string occurrence = "",
                                           local_aggregate::ConnectivityPoint at = {}) {
  return item(local_aggregate::AggregateItemKind::Port, std::move(name), std::move(type), std::move(occurrence), "",
              at);
}
inline local_aggregate::AggregateItem entry(std::string name, std::string owner, std::string type = "",
                                            std::string occurrence = "", local_aggregate::ConnectivityPoint at = {}) {
  // The owner ends up in the item's parent field; it comes second here but fifth in item.
  return item(local_aggregate::AggregateItemKind::SheetEntry, std::move(name), std::move(type), std::move(occurrence),
              std::move(owner), at);
}

inline local_aggregate::HarnessDefinition harness(
    std::string type, std::initializer_list<local_aggregate::HarnessDefinitionEntry> entries, std::string source = "") {
  return {std::move(type), entries, std::move(source), false};
}

inline logical_hierarchy::LogicalSheetSymbol symbol(std::string id, std::string owner,
                                                    std::vector<std::string> children, bool repeated = false) {
  logical_hierarchy::LogicalSheetSymbol s;
  s.logical_sheet_symbol_id = std::move(id);
  s.logical_document_id = std::move(owner);
  s.source_occurrence_id = "owner:" + s.logical_sheet_symbol_id;
  s.child_logical_document_ids = std::move(children);
  s.is_repeat = repeated;
  return s;
}

// A project of sheets held by identity, with its symbols and placements.
struct Project {
  // A deque keeps references to its elements valid when more are added at the back, so a test can
  // hold one result of sheet while it creates the next. A vector could move its elements and leave
  // that reference dangling.
  std::deque<std::pair<std::string, local_aggregate::AggregateSource>> sheets;
  std::vector<logical_hierarchy::LogicalSheetSymbol> symbols;
  physical_hierarchy::PhysicalRows physical;

  local_aggregate::AggregateSource& sheet(const std::string& id) {
    // Repeated calls with one id edit the same source; an unknown id adds an empty sheet.
    for (auto& [name, source] : sheets) {
      if (name == id) return source;
    }
    sheets.emplace_back(id, local_aggregate::AggregateSource{});
    return sheets.back().second;
  }
  void document(std::string id, std::string logical, std::optional<std::int64_t> channel = std::nullopt) {
    physical_hierarchy::PhysicalDocument d;
    d.id = std::move(id);
    d.logical_document_id = std::move(logical);
    if (channel) {
      d.channel_value = *channel;
      d.channel_index = *channel;
    }
    physical.documents.push_back(std::move(d));
  }
  void place(std::string symbol_id, std::string owner_logical, std::string owner, std::string child_logical,
             std::string child) {
    physical_hierarchy::PhysicalSheetSymbol s;
    // The id is joined before the moves below empty its parts. Owner top1, symbol S1 and child c1
    // give top1:S1:c1.
    s.id = owner + ":" + symbol_id + ":" + child;
    s.logical_sheet_symbol_id = std::move(symbol_id);
    s.owner_logical_document_id = std::move(owner_logical);
    s.owner_physical_document_id = std::move(owner);
    s.child_logical_document_id = std::move(child_logical);
    s.child_physical_document_id = std::move(child);
    physical.sheet_symbols.push_back(std::move(s));
  }
  DesignResult<InterSheetAggregateModel> build(const project::DesignLimits& limits = {}) const {
    std::vector<AggregateSheet> list;
    // The list points into sheets, in the order the sheets were first asked for.
    for (const auto& [name, source] : sheets) list.push_back({name, &source});
    return build_inter_sheet_aggregate(symbols, physical, list, limits);
  }
};

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts::testing
