#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_lookups.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// A harness sheet entry written REPEAT(name) on a repeated symbol is bound to every channel
// the symbol places: one binding per (owner physical document, entry) with its channel
// indexes in ascending order. The physical rows are checked against the logical ones first.
DesignResult<std::vector<HarnessRepeatBinding>> build_harness_repeat_bindings(
    const std::vector<logical_hierarchy::LogicalSheetSymbol>& logical_symbols,
    const physical_hierarchy::PhysicalRows& physical, const AggregateSheetIndex& sheet_index,
    const std::vector<HarnessRelation>& harness_relations, AggregateBuilderBudget& budget, BuilderLookups& lookups);

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
