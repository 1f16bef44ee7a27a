#pragma once

#include <span>
#include <string_view>

#include "design/internal/flattened/compiler_parts/flat_connectivity.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_relations.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::flattened {

inline constexpr std::string_view kConnectivityPhase = "flattened_connectivity";

// Joins the physical-local nets of a compile into flat groups. The candidates to join come from
// the inter-sheet link rows (hierarchical modes), the scalar merge relations of the inter-sheet
// integration, matching harness entries and harness names, bus members named by bus labels and
// equal port member names; which of them count depends on the hierarchy mode. Multi-sheet port
// relations that would only close a cycle are dropped, then the candidates are joined in their
// order, the second set under the first, which fixes the order of every group's sources. Groups
// stand in the order of their smallest member. In the hierarchical modes each group also lists
// the link rows that lead into it.
DesignResult<FlatConnectivity> flatten_connectivity(
    const project::DesignLimits& limits, std::span<const CompiledNet> physical_nets,
    std::span<const CompiledNet> link_rows,
    std::span<const inter_sheet_scalar::compiler_parts::MergeRelation> scalar_candidates,
    std::string_view hierarchy_mode);

}  // namespace norvex::design::internal::flattened
