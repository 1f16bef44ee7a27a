/*
 * Works out harness types for child ports from the typed sheet entries that meet them by name,
 * then fills the gaps in the finished relations. The first pass goes from symbol to child document
 * to entry to port and writes rows to two lists, one for ports whose own type is missing or
 * different and one for every typed match. The second pass reads both lists back by child document
 * and port, so it must run after the first. Each list has a row index holding positions in it, so
 * rows must keep their places.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/port_types.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

using local_aggregate::AggregateItem;

// Appends (document, port, type) unless the list holds the row already (type ignoring case).
// The lookup costs one cross reference and each row of the pair one name test.
DesignResult<void> record_port_type(std::vector<PortHarnessTypeRecord>& list, PortTypeRows& rows,
                                    std::string_view list_resource, AggregateBuilderBudget& budget,
                                    std::string_view document, std::string_view port, std::string_view type) {
  if (auto r = charge_cross_references(budget); !r) return r;
  for (const std::uint32_t position : rows.rows_of(document, port)) {
    if (auto r = charge_name_tests(budget); !r) return r;
    if (naming::compare_ignore_case(list[position].harness_type, type) == 0) return {};
  }
  // The texts are copied only after the scan has found no equal row, so a repeated pairing costs
  // its lookup and name tests but no text.
  PortHarnessTypeRecord row;
  if (auto r = copy_generated_fields(budget, {{&row.document, document}, {&row.port, port}, {&row.harness_type, type}});
      !r) {
    return r;
  }
  // Room is secured before the index learns the new position. The index is given the size before
  // the append, which is where the row lands, and the append then cannot fail and leave the index
  // pointing past the end.
  if (auto room = reserve_more(list, 1, kBuilderPhase, list_resource); !room) {
    return std::unexpected(allocation_failed(kBuilderPhase, list_resource, 1));
  }
  if (auto r = rows.add(row, static_cast<std::uint32_t>(list.size())); !r) return r;
  list.push_back(std::move(row));
  return {};
}

}  // namespace

std::string_view entry_owner_key(const logical_hierarchy::LogicalSheetSymbol& symbol) {
  return symbol.source_occurrence_id.empty() ? std::string_view(symbol.source_object_id)
                                             : std::string_view(symbol.source_occurrence_id);
}

// A repeated symbol whose entry name does not parse as a repeat name falls back to the full name,
// so the entry can still meet ports.
std::string_view entry_match_name(const logical_hierarchy::LogicalSheetSymbol& symbol, std::string_view name) {
  if (symbol.is_repeat) {
    if (const auto inner = inter_sheet_scalar::parse_repeat_name(name)) return *inner;
  }
  return name;
}

DesignResult<void> infer_port_harness_types(PortTypeLists& lists, AggregateBuilderBudget& budget,
                                            BuilderLookups& lookups,
                                            const std::vector<logical_hierarchy::LogicalSheetSymbol>& sheet_symbols,
                                            const AggregateSheetIndex& sheet_index,
                                            const DefinitionTypeIndex& project_types) {
  for (const logical_hierarchy::LogicalSheetSymbol& symbol : sheet_symbols) {
    const auto* const* parent = find_sorted_entry(sheet_index, symbol.logical_document_id);
    if (!parent) continue;
    const std::string_view owner = entry_owner_key(symbol);
    for (const std::string& child_id : symbol.child_logical_document_ids) {
      const auto* const* child = find_sorted_entry(sheet_index, child_id);
      // A missing child or a parent without items is passed over before any entry lookup is
      // charged.
      if (!child || (*parent)->items.empty()) continue;
      auto entries = charged_entries_owned_by(budget, lookups, **parent, owner);
      if (!entries) return platform::forward_error(entries);
      for (const std::uint32_t e : **entries) {
        const AggregateItem& entry = (*parent)->items[e];
        const std::string_view type = entry.harness_type;
        if (type.empty()) continue;
        if (auto r = charge_name_tests(budget); !r) return r;
        // Only types that the project definitions know are imposed; an entry with an unknown type
        // leaves no row in either list.
        if (!project_types.find(type)) continue;
        const std::string_view name = entry_match_name(symbol, entry.name);
        auto ports = charged_ports_named(budget, lookups, **child, name);
        if (!ports) return platform::forward_error(ports);
        for (const std::uint32_t p : **ports) {
          const AggregateItem& port = (*child)->items[p];
          // An untyped port counts as different without a name test, since there is nothing to
          // compare.
          bool same_type = false;
          if (!port.harness_type.empty()) {
            if (auto r = charge_name_tests(budget); !r) return r;
            same_type = naming::compare_ignore_case(port.harness_type, type) == 0;
          }
          // With an entry typed "Ctrl", a port with no type or typed "Data" gets an inferred row
          // and a traced row, while a port typed "CTRL" gets only the traced one.
          if (!same_type) {
            if (auto r = record_port_type(lists.inferred, lists.inferred_rows, "inferred_port_harness_types", budget,
                                          child_id, port.source_occurrence_id, type);
                !r) {
              return r;
            }
          }
          if (auto r = record_port_type(lists.traced, lists.traced_rows, "traced_typed_port_occurrences", budget,
                                        child_id, port.source_occurrence_id, type);
              !r) {
            return r;
          }
        }
      }
    }
  }
  return {};
}

// Types already present are left alone; only empty ones are filled, and only when all typed rows
// for that port agree ignoring case. Rows "Ctrl" and "CTRL" give the spelling read first; rows
// "Ctrl" and "Data" leave the occurrence untyped.
DesignResult<void> complete_occurrence_harness_types(std::vector<HarnessRelation>& relations,
                                                     const PortTypeLists& lists, AggregateBuilderBudget& budget) {
  for (HarnessRelation& relation : relations) {
    for (HarnessInterfaceOccurrence& occurrence : relation.occurrences) {
      if (!occurrence.harness_type.empty()) continue;
      std::optional<std::string_view> held;
      bool disagree = false;
      // Inferred rows are read before traced ones, so when both exist the inferred spelling is the
      // one taken. The held type carries over between the lists, so a conflict across them counts
      // as well.
      for (const auto& [list, rows] :
           {std::pair{&lists.inferred, &lists.inferred_rows}, std::pair{&lists.traced, &lists.traced_rows}}) {
        if (auto r = charge_cross_references(budget); !r) return r;
        for (const std::uint32_t position :
             rows->rows_of(relation.child_document_id, occurrence.source_occurrence_id)) {
          const std::string_view type = (*list)[position].harness_type;
          if (type.empty()) continue;
          if (!held) {
            held = type;
            continue;
          }
          if (auto r = charge_name_tests(budget); !r) return r;
          if (naming::compare_ignore_case(*held, type) != 0) {
            disagree = true;
            break;
          }
        }
        if (disagree) break;
      }
      // No rows and conflicting rows end the same way: the type stays empty and this is not an
      // error.
      if (!held || disagree) continue;
      auto copy = copy_generated_string(budget, *held);
      if (!copy) return platform::forward_error(copy);
      occurrence.harness_type = std::move(*copy);
    }
  }
  return {};
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
