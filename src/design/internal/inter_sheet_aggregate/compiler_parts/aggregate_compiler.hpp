#pragma once

#include <cstdint>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_result.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {

// Links buses and harnesses across the sheet hierarchy once the physical-local nets exist:
// for every child document, the bus relations of the symbol that places it become member and
// wide links and its harness relations harness links, each joining one parent net with one
// child net. The integration stage appends the links to its nets for flattening.
//
// The nets are checked first (each a physical-local net of one known document, no identity
// twice) unless the caller says it has checked them so already.
enum class NetsChecked : std::uint8_t { No, Yes };
DesignResult<InterSheetAggregateResult> compile_inter_sheet_aggregates(
    const physical_hierarchy::PhysicalRows& hierarchy, const std::vector<compiled_net::CompiledNet>& nets,
    const builder_parts::InterSheetAggregateModel& model, const project::DesignLimits& limits,
    NetsChecked checked = NetsChecked::No);

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
