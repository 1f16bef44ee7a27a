/*
 * Expands one net of one definition into the terminals it reaches through nested instances, each
 * paired with the path of instance ids that leads to it. Pending nets wait on an explicit stack: a
 * terminal member is recorded at once, and a child net member pushes a further item with a longer
 * path. The walk keeps no visited set, so it ends only because an admitted graph has no recursive
 * instantiation.
 */
#include "design/views.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace norvex::design::internal::compiled_graph {

compile_errors::GraphContractResult<std::vector<InstantiatedTerminal>> collect_instantiated_net_terminals(
    const IndexedStructuralGraph& graph, std::string_view definition_id, std::string_view net_id) {
  // The views point into the graph or the caller's arguments, so both must outlive the walk; the
  // path is owned because sibling items extend it differently.
  struct WorkItem {
    std::string_view definition;
    std::string_view net;
    std::vector<std::string> path;
  };
  std::vector<InstantiatedTerminal> reached;
  std::vector<WorkItem> stack;
  stack.push_back({definition_id, net_id, {}});
  while (!stack.empty()) {
    WorkItem item = std::move(stack.back());
    stack.pop_back();
    const auto position = graph.definition_index().find(item.definition);
    if (position == graph.definition_index().end()) {
      return std::unexpected(compile_errors::GraphContractError::relationship("definition scope unavailable"));
    }
    const StructuralDefinition& definition = graph.graph().definitions[position->second];
    const StructuralDefinitionIndex& rows = graph.rows_of(position->second);
    const auto net = rows.nets.find(item.net);
    if (!net) {
      return std::unexpected(compile_errors::GraphContractError::relationship("net unavailable in definition scope"));
    }
    for (const auto& member : definition.nets[*net].members) {
      if (const auto* t = std::get_if<json_output::StructuralTerminalMember>(&member)) {
        reached.push_back(InstantiatedTerminal{item.path, t->terminal_ref});
        continue;
      }
      const auto& c = std::get<json_output::StructuralChildNetMember>(member);
      const auto instance = rows.instances.find(c.instance_ref);
      if (!instance || !definition.instances[*instance].definition_ref) {
        return std::unexpected(compile_errors::GraphContractError::relationship("composite instance path unavailable"));
      }
      // Each child gets its own copy, since later members of this net still need the parent's
      // path: from {} the members I2 and I1 yield {I2} and {I1}.
      std::vector<std::string> child_path = item.path;
      child_path.push_back(c.instance_ref);
      stack.push_back({*definition.instances[*instance].definition_ref, c.net_ref, std::move(child_path)});
    }
  }
  // Sorted once at the end rather than kept in an ordered set: one allocation per terminal
  // fewer, and a net met twice through one path still gives each terminal once.
  std::sort(reached.begin(), reached.end());
  // This drops only neighbours, so it relies on the sort just before it.
  reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
  return reached;
}

}  // namespace norvex::design::internal::compiled_graph
