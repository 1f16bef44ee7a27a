/*
 * Joins a parent terminal to a child terminal across a hierarchy occurrence. The pair is first
 * checked against the context, then the id is derived and the row charged and appended, and last
 * the parent's unresolved mark is taken off. The context has to be the same one for all bindings
 * of a graph, or repeated pairs are not recognised. The parent terminal must already be in the
 * graph's list at the given position.
 */
#include "design/internal/compiled_graph/projection_parts/hierarchy_terminal_bindings.hpp"

#include <algorithm>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

namespace {

constexpr std::string_view kBindingType = "sch.hierarchy_terminal_binding";

}  // namespace

DesignError binding_parent_terminal_absent() {
  return invariant_failed(kGraphProjectionPhase, "hierarchy binding parent terminal is absent");
}

DesignResult<void> project_hierarchy_terminal_binding(GraphProjectionState& state, HierarchyBindingContext& context,
                                                      std::string_view hierarchy_occurrence_id,
                                                      std::string_view parent_terminal_id,
                                                      std::size_t parent_position,
                                                      std::string_view child_terminal_id,
                                                      json_output::GraphSourceIdentity source_identity) {
  // The two terminals alone decide what counts as a repeat. A later call with the same pair but
  // another hierarchy occurrence or source identity also returns here, and the first binding
  // stands.
  if (context.hierarchy_binding_pairs.contains(TextPairView(parent_terminal_id, child_terminal_id))) return {};
  auto pair = try_copy_string_pair(parent_terminal_id, child_terminal_id, "hierarchy_binding_pairs");
  if (!pair) return platform::forward_error(pair);
  if (!platform::try_allocating([&] {
    context.hierarchy_binding_pairs.insert(std::move(*pair));
  })) {
    return std::unexpected(allocation_failed(kGraphProjectionPhase, "hierarchy_binding_pairs", 1));
  }

  using identity::source::topology_text;
  // The members in the byte order of their keys; the row copies the texts once the id is made.
  auto id = identity::source::derive_graph_row_id_from_members(
      state, identity::StableIdentityKind::HierarchyTerminalBinding, kBindingType,
      {topology_text("child_terminal_occurrence_ref", child_terminal_id),
       topology_text("hierarchy_occurrence_ref", hierarchy_occurrence_id),
       topology_text("parent_terminal_occurrence_ref", parent_terminal_id)});
  if (!id) return platform::forward_error(id);
  auto& bindings = state.graph.hierarchy_terminal_bindings;
  if (auto room = reserve_one_more(bindings, "graph_hierarchy_terminal_bindings"); !room) return room;

  ProjectionSize size;
  size.text(*id).text(hierarchy_occurrence_id).text(kBindingType).text(parent_terminal_id).text(child_terminal_id);
  // The source identity is measured here and moved into the row further down, so these steps
  // cannot change places.
  if (auto charged = charge_graph_row(state, size, source_identity); !charged) return charged;

  json_output::GraphHierarchyTerminalBinding row;
  // Each text made at its own length: the rows are kept to the end of the compile.
  if (!platform::try_allocating([&] {
        row.hierarchy_occurrence_ref = std::string(hierarchy_occurrence_id);
        row.parent_terminal_occurrence_ref = std::string(parent_terminal_id);
        row.child_terminal_occurrence_ref = std::string(child_terminal_id);
      })) {
    return std::unexpected(allocation_failed(kGraphProjectionPhase, "graph_hierarchy_terminal_bindings", 1));
  }
  row.id = std::move(*id);
  row.source_identity = std::move(source_identity);
  bindings.push_back(std::move(row));

  auto& terminals = state.graph.terminal_occurrences;
  // The range test has to come first, because the id is read at that position. Comparing the id
  // catches a position that no longer leads to the parent, whose neighbour would otherwise lose
  // its diagnostics.
  if (parent_position >= terminals.size() || terminals[parent_position].id != parent_terminal_id) {
    return std::unexpected(binding_parent_terminal_absent());
  }
  std::vector<json_output::GraphText>& diagnostics = terminals[parent_position].resolution_diagnostics;
  // remove moves the other diagnostics to the front in their order and returns the new end. If
  // that is the old end, the mark was not there and the total stays as it is.
  const auto kept = std::remove(diagnostics.begin(), diagnostics.end(), kUnresolvedBindingDiagnostic);
  if (kept != diagnostics.end()) {
    // The total is unsigned, so taking more from it than it holds would wrap round to a huge
    // count.
    if (state.graph_string_bytes < kUnresolvedBindingDiagnostic.size()) {
      return std::unexpected(projection_count_overflow());
    }
    diagnostics.erase(kept, diagnostics.end());
    // The text is 37 bytes long, so a total of 500 falls to 463. A second child bound to the same
    // parent finds no mark left and gives nothing back.
    state.graph_string_bytes -= kUnresolvedBindingDiagnostic.size();
  }
  return {};
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
