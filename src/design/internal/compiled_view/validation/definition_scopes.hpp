#pragma once

// Walks from the root definition of an admitted view along instance paths: definitions and nets
// reached by a path, every net occurrence one net reaches downwards, and the net occurrences
// behind a source target.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/compilation.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"
#include "design/errors.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/json_rows.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_view {

using compilation::ValidatedCompiledView;
using compile_errors::GraphContractResult;

// The position of the definition of that id, or "definition scope unavailable".
GraphContractResult<std::size_t> find_definition(const ValidatedCompiledView& view, std::string_view id);

// The definition reached from the root through composite instances.
GraphContractResult<std::size_t> resolve_instance_path(const ValidatedCompiledView& view,
                                                       std::span<const std::string> instance_path);

struct ResolvedNet {
  std::size_t definition = 0;
  const json_output::StructuralNet* net = nullptr;
};
GraphContractResult<ResolvedNet> resolve_net_occurrence(const ValidatedCompiledView& view,
                                                        const json_output::NetOccurrence& occurrence);

// The occurrence and every occurrence its child-net members reach, depth first in member
// order, each once; at most max_endpoints of them.
GraphContractResult<std::vector<json_output::NetOccurrence>> collect_instantiated_nets(
    const ValidatedCompiledView& view, const json_output::NetOccurrence& occurrence);

// The net occurrences a source target stands for within a scope definition: a net itself, the
// first net holding a terminal, the nets of a composite instance's child, or the nets touching a
// leaf instance; at most max_endpoints of them.
GraphContractResult<std::vector<json_output::NetOccurrence>> derive_target_nets(
    const ValidatedCompiledView& view, std::string_view scope_definition, std::span<const std::string> scope_path,
    const json_output::LocalElectricalTarget& target);

// The occurrences derive_target_nets gives, each handed in turn to `visit(child, net_id)` instead
// of being listed: `child` is the composite instance the occurrence's path adds to the scope path,
// null when its path is the scope path. The same refusals at the same points; occurrences met
// before a refusal have been handed on.
template <class Visit>
GraphContractResult<void> visit_target_nets(const ValidatedCompiledView& view, std::string_view scope_definition,
                                            const json_output::LocalElectricalTarget& target, Visit&& visit) {
  namespace jo = json_output;
  const auto scope = find_definition(view, scope_definition);
  if (!scope) return platform::forward_error(scope);
  const jo::CompiledDefinition& definition = view.view.definitions[*scope];
  const auto& rows = view.rows(*scope);
  const std::uint64_t limit = view.limits.max_endpoints;
  if (const auto* t = std::get_if<jo::LocalNetTarget>(&target)) {
    if (!rows.nets.contains(t->net_ref)) return compile_errors::relationship_failure("net unavailable in definition scope");
    visit(static_cast<const std::string*>(nullptr), t->net_ref);
    return {};
  }
  if (const auto* t = std::get_if<jo::LocalTerminalTarget>(&target)) {
    const auto terminal = rows.terminals.find(t->terminal_ref);
    if (!terminal) return compile_errors::relationship_failure("terminal unavailable in definition scope");
    const auto net = view.net_index[*scope].first_net_of_terminal(*terminal);
    if (net) visit(static_cast<const std::string*>(nullptr), definition.nets[*net].id);
    return {};
  }
  const auto& t = std::get<jo::LocalInstanceTarget>(target);
  if (definition.instances.empty()) return compile_errors::relationship_failure("source target instance unavailable");
  const auto instance = rows.instances.find(t.instance_ref);
  if (!instance) return compile_errors::relationship_failure("source target instance unavailable");
  if (const auto& child_ref = definition.instances[*instance].definition_ref) {
    const auto child = find_definition(view, *child_ref);
    if (!child) return platform::forward_error(child);
    const auto& nets = view.view.definitions[*child].nets;
    if (nets.size() > limit) return compile_errors::collection_limit_failure("/query", "derived target traversal exceeds limit");
    for (const auto& net : nets) visit(&t.instance_ref, net.id);
    return {};
  }
  std::uint64_t listed = 0;
  for (std::uint32_t net : view.net_index[*scope].nets_of_instance(*instance)) {
    if (listed >= limit) return compile_errors::collection_limit_failure("/query", "derived target traversal exceeds limit");
    visit(static_cast<const std::string*>(nullptr), definition.nets[net].id);
    ++listed;
  }
  return {};
}

json_output::QueryIssue new_query_issue(std::span<const std::string> instance_path,
                                        std::optional<json_output::CompiledSourceKey> source_key,
                                        std::optional<json_output::NetOccurrence> target,
                                        std::optional<std::string> page_ref, std::string reason);

}  // namespace norvex::design::internal::compiled_view
