/*
 * Sets up the running counters of the logical hierarchy, each with its own ceiling and the
 * resource name its errors carry, while all share one phase and one overflow resource.
 */
#include "design/internal/logical_hierarchy/logical_records.hpp"

namespace norvex::design::internal::logical_hierarchy {

// Each counter gets its ceiling here, so changing `limits` later would alter the per-text ceiling
// that text() reads but not the totals.
LogicalCounts::LogicalCounts(const project::DesignLimits& ceilings)
    : limits(ceilings),
      generated_string_bytes{.rule = {.phase = kLogicalPhase,
                                      .resource = "total_generated_string_bytes",
                                      .overflow_resource = kLogicalCountsResource,
                                      .limit = ceilings.total_generated_string_bytes}},
      name_resolution_candidate_tests{.rule = {.phase = kLogicalPhase,
                                               .resource = "name_resolution_candidate_tests",
                                               .overflow_resource = kLogicalCountsResource,
                                               .limit = ceilings.name_resolution_candidate_tests}},
      cross_references{.rule = {.phase = kLogicalPhase,
                                .resource = "total_cross_references",
                                .overflow_resource = kLogicalCountsResource,
                                .limit = ceilings.total_cross_references}} {}

}  // namespace norvex::design::internal::logical_hierarchy
