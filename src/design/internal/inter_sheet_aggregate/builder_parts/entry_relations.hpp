#pragma once

#include <set>
#include <string>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_lookups.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/harness_relations.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/port_types.hpp"
#include "design/internal/local_aggregate/connected_context/connected_context.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// Every sheet entry of a parent sheet is paired with the ports of the child sheets its symbol
// places, and the pairs that carry more than one signal are kept: a bus entry with the ports
// of its name, a typed entry with the leaves of its harness type (from the project, or from
// the child's own definitions of the types its ports are known by), and an untyped entry on a
// harness line with the child ports whose harness has the same leaf.

using ConnectedHierarchySheets = SortedIndex<const local_aggregate::ConnectedHarnessContext*>;

// The fallback definitions made so far, with the leaves already recorded for each
// (parent document, sheet entry).
struct FallbackState {
  const PortTypeLists& port_types;
  std::vector<FallbackSheetEntryDefinition>& definitions;
  std::set<std::string> known_leaves;
};

struct EntryRelationInputs {
  const std::vector<logical_hierarchy::LogicalSheetSymbol>& sheet_symbols;
  const AggregateSheetIndex& sheet_index;
  const std::vector<local_aggregate::ResolvedHarnessDefinition>& project_definitions;
  const DefinitionTypeIndex& project_types;
  const LocalHarnessDefinitionIndex& local_definitions;
  const ConnectedHierarchySheets& connected;
};

DesignResult<void> relate_sheet_entry_interfaces(std::vector<BusRelation>& bus_relations,
                                                 HarnessRelationList& harness_relations, FallbackState& fallback,
                                                 AggregateBuilderBudget& budget, BuilderLookups& lookups,
                                                 const EntryRelationInputs& inputs);

// The one definition of the harness an untyped item touches, if it touches exactly one that
// is not masked and has a definition.
DesignResult<const local_aggregate::ResolvedHarnessDefinition*> connected_harness_definition_of(
    AggregateBuilderBudget& budget, const local_aggregate::ConnectedHarnessContext& context, std::size_t item,
    bool typed);

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
