#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/local_aggregate/harness_definition/support/definition_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// Every sheet states its harness types locally; across sheets one type may be defined more
// than once, in different letter case and with different entries. The project holds one
// definition per type name ignoring case: spelled as the greatest spelling met (by UTF-16
// code units), with the union of the entries, where an entry whose nested type would make the
// type contain itself is left out.

struct ProjectHarnessMerge {
  std::vector<local_aggregate::ResolvedHarnessDefinition> project_definitions;
  std::vector<std::vector<local_aggregate::ResolvedHarnessDefinition>> per_provider;  // one per sheet
  local_aggregate::HarnessResolutionCounters counters;
};

// `providers` holds each sheet's own definitions, in sheet order.
DesignResult<ProjectHarnessMerge> merge_project_harness_definitions(
    const std::vector<const std::vector<local_aggregate::HarnessDefinition>*>& providers,
    const project::DesignLimits& limits);

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
