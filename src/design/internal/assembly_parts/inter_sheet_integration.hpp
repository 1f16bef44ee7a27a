#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_result.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_context.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::assembly_parts {

// The stage that joins the physical-local nets of every sheet across the hierarchy: its inputs
// checked, the scalar and aggregate linkers run, and the nets they make put in link order: by
// child document, then by the place of the net's sheet entry on its parent sheet symbol, equal
// ones in the order they were made (scalar links before aggregate ones).

// The sheets paired with their aggregate sources for the inter-sheet aggregate builder, one per
// logical document that has sources; then the model the builder makes of them.
DesignResult<inter_sheet_aggregate::builder_parts::InterSheetAggregateModel> build_aggregate_builder_input(
    const logical_hierarchy::LogicalHierarchy& logical, const physical_hierarchy::PhysicalRows& physical,
    const std::vector<sources::SheetInput>& sheet_inputs, const project::DesignLimits& limits);

struct InterSheetIntegration {
  inter_sheet_scalar::compiler_parts::InterSheetScalarContext scalar;
  inter_sheet_aggregate::compiler_parts::InterSheetAggregateResult aggregate;
  std::vector<compiled_net::CompiledNet> inter_sheet_nets;
  std::uint64_t inter_sheet_net_count = 0;
};

struct InterSheetIntegrationInput {
  const logical_hierarchy::LogicalHierarchy& logical;
  const physical_hierarchy::PhysicalHierarchy& physical;
  const std::vector<sources::SheetInput>& sheet_inputs;
  const inter_sheet_aggregate::builder_parts::InterSheetAggregateModel& model;
  std::uint32_t effective_hierarchy_mode = 0;
  const project::DesignLimits& limits;
};

DesignResult<InterSheetIntegration> integrate_inter_sheet(const InterSheetIntegrationInput& input,
                                                          const std::vector<compiled_net::CompiledNet>& physical_local_nets);

// Where a net sorts in link order: its child document, then the place of its sheet entry on the
// parent symbol; the largest value where it has none.
struct LinkOrderRow {
  std::uint64_t child_document = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t entry_position = std::numeric_limits<std::uint64_t>::max();
  bool operator==(const LinkOrderRow&) const = default;
};

// Moves every net and its order row to the place `permutation` gives it, in place.
DesignResult<void> apply_inter_sheet_link_order(std::vector<compiled_net::CompiledNet>& nets,
                                                std::vector<LinkOrderRow>& order,
                                                const std::vector<std::uint64_t>& permutation);

}  // namespace norvex::design::internal::assembly_parts
