#include "multiboard/system/composition.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "multiboard/netlist/closure_steps.hpp"
#include "multiboard/project/system_identity.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::system {

namespace {

using design::compiled_graph::StructuralDefinition;
using design::compiled_graph::StructuralGraphC0;
using design::json_output::StructuralChildNetMember;
using design::json_output::StructuralInstance;
using design::json_output::StructuralMember;
using design::json_output::StructuralNet;
using project::ChildNetKey;
using project::ObjectId;
using Pair = std::pair<std::string, std::string>;  // instance id, child net id

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

struct BoardCounts {
  std::uint64_t definitions = 0;
  std::uint64_t instances = 0;
  std::uint64_t terminals = 0;
  std::uint64_t nets = 0;
  std::uint64_t members = 0;
};

using PairView = std::pair<std::string_view, std::string_view>;

// Pairs looked up by their two texts, so a board net is asked about without copying them.
struct PairHash {
  using is_transparent = void;
  std::size_t operator()(const PairView& pair) const {
    const std::size_t first = std::hash<std::string_view>{}(pair.first);
    return first ^ (std::hash<std::string_view>{}(pair.second) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
  }
  std::size_t operator()(const Pair& pair) const { return (*this)(PairView{pair.first, pair.second}); }
};
struct PairEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return std::string_view(a.first) == std::string_view(b.first) && std::string_view(a.second) == std::string_view(b.second);
  }
};

// A group's pairs are gathered as they come and put in order once, when its net is made: most
// groups hold one pair, and an ordered set per group costs a node and its traffic for each.
struct Group {
  std::optional<std::size_t> root;
  std::vector<Pair> pairs;
};

void put_in_order(std::vector<Pair>& pairs) {
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

// The board nets already in a group's list, so that each is kept once.
struct BoardNetList {
  std::vector<ChildNetKey> nets;
  std::unordered_set<std::string> seen;

  void add(const ChildNetKey& key) {
    std::string text = mbsdoc::format_object_id(key.module_id);
    text.push_back('\0');
    text.append(key.project).push_back('\0');
    text.append(key.net_key);
    if (seen.insert(std::move(text)).second) nets.push_back(key);
  }
};

std::string pair_key_text(const std::vector<Pair>& pairs) {
  std::string text = "[";
  bool first = true;
  for (const auto& [instance, net] : pairs) {
    if (!first) text += ", ";
    first = false;
    text += "('";
    text += instance;
    text += "', '";
    text += net;
    text += "')";
  }
  text += ']';
  return text;
}

}  // namespace

SystemCommandResult<void> check_composition_limit(std::uint64_t count, std::uint64_t limit, std::string_view message) {
  if (count <= limit) return {};
  return std::unexpected(SystemCommandError{SystemCommandError::Graph{design::compile_errors::GraphContractError::framing(
      design::project::SchematicContractError::make("collection_limit", "/definitions", message))}});
}

SystemCommandResult<project::SystemComposition> compose_boards(const project::SystemNetGraph& net_graph,
                                                               std::span<const ComposedBoard> boards,
                                                               std::span<const project::SystemInstance> instances,
                                                               std::span<const project::SystemEndpoint> endpoints,
                                                               std::vector<std::string> gaps) {
  // 1. Counts, read from the boards before anything is built.
  std::vector<BoardCounts> per_board(boards.size());
  BoardCounts total;
  total.definitions = 1;
  total.instances = instances.size();
  for (std::size_t b = 0; b < boards.size(); ++b) {
    BoardCounts& counts = per_board[b];
    for (const StructuralDefinition& definition : boards[b].graph->definitions) {
      ++counts.definitions;
      counts.instances += definition.instances.size();
      counts.terminals += definition.terminals.size();
      counts.nets += definition.nets.size();
      for (const StructuralNet& net : definition.nets) counts.members += net.members.size();
    }
    total.definitions += counts.definitions;
    total.instances += counts.instances;
    total.terminals += counts.terminals;
    total.nets += counts.nets;
    total.members += counts.members;
  }
  std::uint64_t expanded_terminals = 0;
  std::uint64_t expanded_nets = 0;
  for (const project::SystemInstance& instance : instances) {
    expanded_terminals = saturating_add(expanded_terminals, per_board[instance.child_index].terminals);
    expanded_nets = saturating_add(expanded_nets, per_board[instance.child_index].nets);
  }
  const std::uint64_t members = saturating_add(total.members, expanded_nets);

  // 2. The limits, in their order.
  const std::pair<std::uint64_t, std::pair<std::uint64_t, std::string_view>> checks[] = {
      {total.definitions, {kCompositionDefinitionLimit, "definition count exceeds hierarchy limit"}},
      {total.instances, {kCompositionInstanceLimit, "instances count exceeds limit"}},
      {total.terminals, {kCompositionTerminalLimit, "terminals count exceeds limit"}},
      {total.nets, {kCompositionNetLimit, "nets count exceeds limit"}},
      {expanded_terminals, {kCompositionTerminalLimit, "expanded terminals count exceeds limit"}},
      {expanded_nets, {kCompositionNetLimit, "expanded nets count exceeds limit"}},
      {members, {kCompositionMemberLimit, "members count exceeds limit"}},
  };
  for (const auto& [count, limit] : checks) {
    if (auto checked = check_composition_limit(count, limit.first, limit.second); !checked) {
      return platform::forward_error(checked);
    }
  }

  // 3. Linked objects in one class.
  project::ObjectIdUnionFind sets;
  sets.reserve(net_graph.pins.size());
  for (const project::NetGraphLink& link : net_graph.links) {
    for (std::size_t k = 0; k + 1 < link.members.size(); ++k) sets.join(link.members[k], link.members[k + 1]);
  }
  // 4. Pins by key text; a later pin of the same key replaces the earlier.
  std::unordered_map<std::string, const project::NetGraphPin*> pin_index;
  pin_index.reserve(net_graph.pins.size());
  for (const project::NetGraphPin& pin : net_graph.pins) {
    pin_index.insert_or_assign(mbsdoc::format_object_id(pin.pin_id), &pin);
  }
  // 5. Every bound endpoint joins its pin to the first pin bound to the same board net.
  struct Record {
    Pair pair;
    ObjectId pin;
  };
  std::vector<Record> records;
  std::unordered_map<Pair, std::size_t, PairHash, PairEqual> record_of_pair;
  records.reserve(endpoints.size());
  record_of_pair.reserve(endpoints.size());
  for (const project::SystemEndpoint& endpoint : endpoints) {
    const std::optional<std::string>& child_net = *project::endpoint_child_net(endpoint);
    if (!endpoint.instance_id || !*project::endpoint_child_terminal(endpoint) || !child_net) continue;
    const auto pin = pin_index.find(endpoint.pin_key);
    if (pin == pin_index.end()) continue;
    Pair pair{*endpoint.instance_id, *child_net};
    auto [found, inserted] = record_of_pair.emplace(pair, records.size());
    if (inserted) records.push_back({std::move(pair), pin->second->pin_id});
    sets.join(records[found->second].pin, pin->second->pin_id);
  }
  // 6. One group per class, in the order of each class's first record.
  std::vector<Group> groups;
  std::unordered_map<std::size_t, std::size_t> group_of_root;
  group_of_root.reserve(records.size());
  groups.reserve(records.size());
  for (const Record& record : records) {
    const std::size_t root = sets.root(sets.position_of(record.pin));
    const auto [found, inserted] = group_of_root.emplace(root, groups.size());
    if (inserted) groups.push_back({root, {}});
    groups[found->second].pairs.push_back(record.pair);
  }
  // 7, 8. Every board net no record holds is a system net of its own.
  for (const project::SystemInstance& instance : instances) {
    const ComposedBoard& board = boards[instance.child_index];
    for (const StructuralDefinition& definition : board.graph->definitions) {
      if (definition.id != board.definition_id) continue;
      for (const StructuralNet& net : definition.nets) {
        if (record_of_pair.contains(PairView{instance.id, net.id})) continue;
        groups.push_back({std::nullopt, {Pair{instance.id, net.id}}});
      }
    }
  }
  // 9.
  if (auto checked = check_composition_limit(saturating_add(groups.size(), expanded_nets), kCompositionNetLimit,
                                             "expanded nets count exceeds limit");
      !checked) {
    return platform::forward_error(checked);
  }

  // 10. The board nets of each joined group: every closure net adds its board nets to the
  // groups of its net-graph pins' roots, in closure-net order. One pass over the closure nets
  // instead of one per group.
  std::unordered_set<std::size_t> pin_positions;
  pin_positions.reserve(net_graph.pins.size());
  for (const project::NetGraphPin& pin : net_graph.pins) {
    if (const auto position = sets.find_position(pin.pin_id)) pin_positions.insert(*position);
  }
  std::vector<BoardNetList> board_nets(groups.size());
  for (const project::ClosedNet& closed : net_graph.nets) {
    std::vector<std::size_t> reached;
    for (const ObjectId& object : closed.pins) {
      const auto position = sets.find_position(object);
      if (!position || !pin_positions.contains(*position)) continue;
      const auto group = group_of_root.find(sets.root(*position));
      if (group == group_of_root.end() || std::ranges::find(reached, group->second) != reached.end()) continue;
      reached.push_back(group->second);
    }
    for (const std::size_t group : reached) {
      for (const ChildNetKey& key : closed.child_net_keys) board_nets[group].add(key);
    }
  }

  project::SystemComposition composition;
  StructuralDefinition system_definition;
  system_definition.id = "system";
  system_definition.instances.reserve(instances.size());
  for (const project::SystemInstance& instance : instances) {
    system_definition.instances.push_back(
        StructuralInstance{instance.id, std::string(boards[instance.child_index].definition_id)});
  }
  std::unordered_map<std::size_t, std::string> net_of_root;
  net_of_root.reserve(group_of_root.size());
  system_definition.nets.reserve(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    Group& group = groups[g];
    put_in_order(group.pairs);
    std::string net_id = project::system_identity_uuid("net", pair_key_text(group.pairs));
    if (group.root) net_of_root.emplace(*group.root, net_id);
    composition.net_board_nets.insert_or_assign(net_id, std::move(board_nets[g].nets));
    StructuralNet net;
    net.id = std::move(net_id);
    net.members.reserve(group.pairs.size());
    for (const auto& [instance, child_net] : group.pairs) {
      net.members.push_back(StructuralMember{StructuralChildNetMember{instance, child_net}});
    }
    system_definition.nets.push_back(std::move(net));
  }
  // 11. The system net of every pin whose class became a net; the last of one key wins.
  for (auto& [key, net] : netlist::endpoint_closure_names(net_graph.pins, sets, net_of_root)) {
    composition.pin_nets.insert_or_assign(std::move(key), std::move(net));
  }

  StructuralGraphC0& graph = composition.structural_graph;
  graph.root_definition_ref = "system";
  graph.definitions.reserve(total.definitions);
  graph.definitions.push_back(std::move(system_definition));
  for (const ComposedBoard& board : boards) {
    graph.definitions.insert(graph.definitions.end(), board.graph->definitions.begin(), board.graph->definitions.end());
  }
  graph.gaps = std::move(gaps);
  return composition;
}

SystemCommandResult<project::SystemComposition> compose_system(const project::SystemNetGraph& net_graph,
                                                               std::span<const project::PreparedChildDefinition> children,
                                                               std::span<const project::SystemInstance> instances,
                                                               std::span<const project::SystemEndpoint> endpoints,
                                                               std::vector<std::string> gaps) {
  std::vector<ComposedBoard> boards;
  boards.reserve(children.size());
  for (const project::PreparedChildDefinition& child : children) {
    boards.push_back({child.definition_identity, &child.design.structural_graph.graph()});
  }
  return compose_boards(net_graph, boards, instances, endpoints, std::move(gaps));
}

}  // namespace norvex::multiboard::system
