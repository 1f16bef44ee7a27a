/*
 * Adds the row that binds a parent terminal to a child terminal under a hierarchy occurrence, then
 * removes the unresolved-binding diagnostic from the parent terminal. The context carries two
 * things from call to call: the pairs already bound, which make a repeat a no-op, and an index
 * from terminal id to position, extended whenever the terminal list has grown. One context
 * therefore belongs to one state, and terminals may be appended between calls but not reordered or
 * removed.
 */
#include "design/compiled_graph/projection_parts/hierarchy_terminal_bindings.hpp"

#include <algorithm>

#include "design/budget.hpp"
#include "design/compiled_graph/projection_parts/projection_budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_graph::projection_parts {

namespace {

constexpr std::string_view kBindingType = "sch.hierarchy_terminal_binding";

// The first terminal occurrence with the id, its index brought up to date with the list first.
DesignResult<std::size_t*> first_terminal(GraphProjectionState& state, HierarchyBindingContext& context,
                                          std::string_view id) {
  const auto& terminals = state.graph.terminal_occurrences;
  if (!platform::try_allocating([&] {
    // Resumes where the last call stopped: with 3 terminals indexed and 5 in the list, positions 3
    // and 4 are added. A repeated id keeps its earliest position because try_emplace leaves an
    // existing entry alone.
    for (; context.indexed_terminals < terminals.size(); ++context.indexed_terminals) {
      context.first_terminal_position.try_emplace(terminals[context.indexed_terminals].id, context.indexed_terminals);
    }
  })) {
    return std::unexpected(allocation_failed(kGraphProjectionPhase, "hierarchy_binding_terminal_index", 1));
  }
  // A missing id is not an error here: the null pointer lets the caller tell it from a failed
  // allocation.
  const auto found = context.first_terminal_position.find(id);
  return found == context.first_terminal_position.end() ? nullptr : &found->second;
}

}  // namespace

DesignError binding_parent_terminal_absent() {
  return invariant_failed(kGraphProjectionPhase, "hierarchy binding parent terminal is absent");
}

DesignResult<void> project_hierarchy_terminal_binding(GraphProjectionState& state, HierarchyBindingContext& context,
                                                      std::string_view hierarchy_occurrence_id,
                                                      std::string_view parent_terminal_id,
                                                      std::string_view child_terminal_id,
                                                      json_output::GraphSourceIdentity source_identity) {
  // The key is the parent and child alone, so the same pair under another hierarchy occurrence
  // also returns here, with no second row and no second charge.
  if (context.hierarchy_binding_pairs.contains(TextPairView(parent_terminal_id, child_terminal_id))) return {};
  auto pair = try_copy_string_pair(parent_terminal_id, child_terminal_id, "hierarchy_binding_pairs");
  if (!pair) return platform::forward_error(pair);
  if (!platform::try_allocating([&] {
    context.hierarchy_binding_pairs.insert(std::move(*pair));
  })) {
    return std::unexpected(allocation_failed(kGraphProjectionPhase, "hierarchy_binding_pairs", 1));
  }

  using core::JsonValue;
  const JsonValue topology =
      JsonValue::object({{"hierarchy_occurrence_ref", JsonValue::string(std::string(hierarchy_occurrence_id))},
                         {"parent_terminal_occurrence_ref", JsonValue::string(std::string(parent_terminal_id))},
                         {"child_terminal_occurrence_ref", JsonValue::string(std::string(child_terminal_id))}});
  auto id = identity::source::derive_graph_row_id(state, identity::StableIdentityKind::HierarchyTerminalBinding, kBindingType,
                                          topology);
  if (!id) return platform::forward_error(id);
  auto& bindings = state.graph.hierarchy_terminal_bindings;
  if (auto room = reserve_one_more(bindings, "graph_hierarchy_terminal_bindings"); !room) return room;

  ProjectionSize size;
  size.text(*id).text(hierarchy_occurrence_id).text(kBindingType).text(parent_terminal_id).text(child_terminal_id);
  // The source identity is measured here and moved into the row further down, so the charge has to
  // stay ahead of that move.
  if (auto charged = charge_graph_row(state, size, source_identity); !charged) return charged;

  json_output::GraphHierarchyTerminalBinding row;
  row.id = std::move(*id);
  FieldCopier copy(kGraphProjectionPhase);
  copy(row.hierarchy_occurrence_ref, hierarchy_occurrence_id, "hierarchy_binding_occurrence_ref");
  copy(row.parent_terminal_occurrence_ref, parent_terminal_id, "hierarchy_binding_parent_ref");
  copy(row.child_terminal_occurrence_ref, child_terminal_id, "hierarchy_binding_child_ref");
  if (!copy.result()) return copy.result();
  row.source_identity = std::move(source_identity);
  bindings.push_back(std::move(row));

  auto parent = first_terminal(state, context, parent_terminal_id);
  if (!parent) return platform::forward_error(parent);
  if (*parent == nullptr) return std::unexpected(binding_parent_terminal_absent());
  std::vector<std::string>& diagnostics = state.graph.terminal_occurrences[**parent].resolution_diagnostics;
  // std::remove shifts the other texts forward in their order and returns the new end; an
  // unchanged end means the diagnostic was not there and the byte total stays as it is.
  const auto kept = std::remove(diagnostics.begin(), diagnostics.end(), kUnresolvedBindingDiagnostic);
  if (kept != diagnostics.end()) {
    // Checked before the erase, as the subtraction must not take the total below zero.
    if (state.graph_string_bytes < kUnresolvedBindingDiagnostic.size()) {
      return std::unexpected(projection_count_overflow());
    }
    diagnostics.erase(kept, diagnostics.end());
    state.graph_string_bytes -= kUnresolvedBindingDiagnostic.size();
  }
  return {};
}

}  // namespace norvex::design::compiled_graph::projection_parts
