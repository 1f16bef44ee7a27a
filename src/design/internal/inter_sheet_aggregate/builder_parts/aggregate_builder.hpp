#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// The first half of the inter-sheet aggregate work, run by the hierarchy extraction once per
// compile before any net exists: the project's harness definitions, the types sheet entries
// impose on child ports, the bus and harness relations between sheet entries and child
// ports, the fallback definitions of typed entries and the channels of REPEAT harness
// entries. The sheets are paired with their local aggregates in document order.
DesignResult<InterSheetAggregateModel> build_inter_sheet_aggregate(
    const std::vector<logical_hierarchy::LogicalSheetSymbol>& sheet_symbols,
    const physical_hierarchy::PhysicalRows& physical, const std::vector<AggregateSheet>& aggregate_sheets,
    const project::DesignLimits& limits);

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
