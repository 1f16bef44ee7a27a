#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// When no project definition provides a typed sheet entry's type, the child sheet's own
// definition stands in: a full copy in which only the leaves not yet recorded for that entry
// remain, every text charged.
DesignResult<local_aggregate::ResolvedHarnessDefinition> build_fallback_harness_definition(
    AggregateBuilderBudget& budget, const local_aggregate::ResolvedHarnessDefinition& source,
    const std::vector<const local_aggregate::HarnessLeaf*>& leaves);

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
