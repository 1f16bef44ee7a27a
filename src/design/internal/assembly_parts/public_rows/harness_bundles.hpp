#pragma once

#include <vector>

#include "design/internal/assembly_parts/public_rows/assembly_budget.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {

// The harness bundles of one sheet: each harness connector whose signal harnesses, followed from
// the connector through every harness touching them, reach a port or a harness-typed sheet entry.
// A row names that provider, the ports of the sheet with the same name key, the harnesses and the
// connector that carry it and the names of the connector's entries. Harnesses inside one compile
// mask, or of fewer than two vertices, connect nothing; the geometric tests of one connector are
// bounded by `geometric_candidate_tests`.
DesignResult<std::vector<compiled_design::HarnessBundleEndpoint>> build_harness_bundles(
    const local_aggregate::AggregateSource& source, AssemblyBudget& budget);

}  // namespace norvex::design::internal::assembly_parts::public_rows
