#pragma once

#include <cstddef>
#include <string_view>

#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

inline constexpr std::string_view kUnresolvedBindingDiagnostic = "hierarchy_terminal_binding_unresolved";

// What the terminal stage keeps across its bindings: the (parent, child) terminal pairs already
// bound.
struct HierarchyBindingContext {
  TextPairSet hierarchy_binding_pairs;
};

// Binds a parent terminal occurrence to the child terminal occurrence it connects to across a
// hierarchy occurrence, once per (parent, child) pair: the binding row is appended and charged,
// and the parent's unresolved-binding diagnostics are removed (their bytes given back to the
// graph's total once). A pair bound before changes nothing. The parent is the terminal at
// `parent_position` in the graph's terminal list, where the caller found it: the ids are unique,
// so it is the one terminal with the id, and no index over the whole list is needed.
DesignResult<void> project_hierarchy_terminal_binding(GraphProjectionState& state, HierarchyBindingContext& context,
                                                      std::string_view hierarchy_occurrence_id,
                                                      std::string_view parent_terminal_id,
                                                      std::size_t parent_position,
                                                      std::string_view child_terminal_id,
                                                      json_output::GraphSourceIdentity source_identity);

DesignError binding_parent_terminal_absent();

}  // namespace norvex::design::internal::compiled_graph::projection_parts
