/*
 * Resolves names that mean something only inside a definition: an instance path to a definition, a
 * net occurrence to its net row, and a local target to net occurrences. Paths are walked from the
 * root definition, and a step that cannot be resolved is returned as a failure, not skipped. The
 * traversal of instantiated nets repeats that walk for every occurrence it takes up, so each one
 * is checked against the view. Results are either positions and pointers into the view or freshly
 * built occurrences.
 */
#include "design/internal/compiled_view/validation/definition_scopes.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "core/overloaded.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/internal/id_index.hpp"
#include "design/views.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

using compile_errors::GraphContractError;
namespace jo = json_output;

// Returns a copy, so the parent's path can be extended again for the next child.
std::vector<std::string> extended(std::span<const std::string> path, const std::string& id) {
  std::vector<std::string> out(path.begin(), path.end());
  out.push_back(id);
  return out;
}

}  // namespace

GraphContractResult<std::size_t> find_definition(const ValidatedCompiledView& view, std::string_view id) {
  const auto position = view.definition_position(id);
  if (!position) return compile_errors::relationship_failure("definition scope unavailable");
  return *position;
}

// An empty path gives the root definition. For {"a", "b"} the root's instance a names a
// definition, and b is then looked up among the instances of that one. An unknown id and an
// instance without a definition fail alike.
GraphContractResult<std::size_t> resolve_instance_path(const ValidatedCompiledView& view,
                                                       std::span<const std::string> instance_path) {
  auto current = find_definition(view, view.view.root_definition_ref);
  if (!current) return current;
  for (const std::string& id : instance_path) {
    const auto& definition = view.view.definitions[*current];
    const auto instance = view.rows(*current).instances.find(id);
    if (!instance || !definition.instances[*instance].definition_ref) {
      return compile_errors::relationship_failure("composite instance path unavailable");
    }
    current = find_definition(view, *definition.instances[*instance].definition_ref);
    if (!current) return current;
  }
  return current;
}

// The net is looked up only in the definition at the end of the path. The result points into the
// view and is good only as long as the view is.
GraphContractResult<ResolvedNet> resolve_net_occurrence(const ValidatedCompiledView& view,
                                                        const jo::NetOccurrence& occurrence) {
  const auto definition = resolve_instance_path(view, occurrence.instance_path);
  if (!definition) return platform::forward_error(definition);
  const auto net = view.rows(*definition).nets.find(occurrence.net_ref);
  if (!net) return compile_errors::relationship_failure("net unavailable in definition scope");
  return ResolvedNet{*definition, &view.view.definitions[*definition].nets[*net]};
}

// Lists the given net and the child nets reached through its structural members, depth first, with
// a parent before its children. An occurrence reached twice is listed once, which also ends any
// cycle. Every occurrence is resolved before it is compared with those visited, so a child that
// names a missing instance or net fails the whole call.
GraphContractResult<std::vector<jo::NetOccurrence>> collect_instantiated_nets(const ValidatedCompiledView& view,
                                                                              const jo::NetOccurrence& occurrence) {
  const std::uint64_t limit = view.limits.max_endpoints;
  std::vector<jo::NetOccurrence> visited;
  SeenTexts visited_keys;
  std::vector<jo::NetOccurrence> stack{occurrence};
  while (!stack.empty()) {
    jo::NetOccurrence current = std::move(stack.back());
    stack.pop_back();
    const auto resolved = resolve_net_occurrence(view, current);
    if (!resolved) return platform::forward_error(resolved);
    std::string key = compilation::row_key_text(current);
    if (visited_keys.contains(key)) continue;
    const auto& members = resolved->net->members;
    // Pushed in reverse because the stack gives back the last one first: members c1 and c2 are
    // pushed as c2, c1 and visited as c1, c2.
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
      const auto* child = std::get_if<jo::StructuralChildNetMember>(&*member);
      if (!child) continue;
      // The 2 stands for the current net, not yet in visited, and the child about to be pushed.
      // With a limit of 4 and one net visited, a stack of one passes (1 + 1 + 2 = 4) and a stack
      // of two fails. Pending duplicates count too.
      if (visited.size() + stack.size() + 2 > limit) return compile_errors::collection_limit_failure("/query", "instantiated net traversal exceeds limit");
      stack.push_back(jo::NetOccurrence{extended(current.instance_path, child->instance_ref), child->net_ref});
    }
    // Covers a net without structural children, for which the test in the loop does not run: a
    // limit of 0 refuses even the starting net here.
    if (visited.size() >= limit) return compile_errors::collection_limit_failure("/query", "instantiated net traversal exceeds limit");
    visited_keys.insert(key);
    visited.push_back(std::move(current));
  }
  return visited;
}

GraphContractResult<std::vector<jo::NetOccurrence>> derive_target_nets(const ValidatedCompiledView& view,
                                                                       std::string_view scope_definition,
                                                                       std::span<const std::string> scope_path,
                                                                       const jo::LocalElectricalTarget& target) {
  const std::vector<std::string> path(scope_path.begin(), scope_path.end());
  std::vector<jo::NetOccurrence> out;
  std::optional<std::vector<std::string>> child_path;  // the same for every net of one child
  // A null child means that the net lies in the scope definition itself and keeps the scope's
  // path. Otherwise the child's id is added: path {"a"}, child "b" and net "n1" give n1 at {"a",
  // "b"}.
  auto visited = visit_target_nets(view, scope_definition, target, [&](const std::string* child, const std::string& net) {
    if (child == nullptr) {
      out.push_back({path, net});
      return;
    }
    if (!child_path) child_path = extended(path, *child);
    out.push_back({*child_path, net});
  });
  if (!visited) return platform::forward_error(visited);
  return out;
}

// The instance path is used only together with a source key. Without a key the issue gets no
// source and the path is dropped.
jo::QueryIssue new_query_issue(std::span<const std::string> instance_path, std::optional<jo::CompiledSourceKey> source_key,
                               std::optional<jo::NetOccurrence> target, std::optional<std::string> page_ref,
                               std::string reason) {
  jo::QueryIssue issue;
  if (source_key) {
    issue.source = jo::SourceOccurrence{std::vector<std::string>(instance_path.begin(), instance_path.end()),
                                        std::move(*source_key)};
  }
  issue.target = std::move(target);
  issue.page_ref = std::move(page_ref);
  issue.reason = std::move(reason);
  return issue;
}

}  // namespace norvex::design::internal::compiled_view
