/*
 * Puts a structural graph through a gate of checks and hands it back indexed, then answers
 * questions about nets on the result. The render entry point serialises the graph under the byte
 * limit, validates that text strictly, drops it and passes the graph to the check, which can also
 * be called alone. The check runs in numbered steps that lean on each other: later steps
 * dereference look-ups that earlier ones proved to succeed. The net walk at the end relies on the
 * same guarantees, above all on the absence of recursive instantiation, which is what makes it
 * finish.
 */
#include "design/compiled_graph/structural/structural_graph.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>
#include <variant>

#include "design/json_output/json_sinks.hpp"

namespace norvex::design::compiled_graph::structural {

namespace {

std::unexpected<GraphContractError> relationship(std::string_view text) {
  return std::unexpected(GraphContractError::relationship(std::string(text)));
}
// Every size refusal carries the same path, "/definitions", whichever total was exceeded; only the
// detail text tells them apart.
std::unexpected<GraphContractError> collection_limit(std::string_view detail) {
  return std::unexpected(
      GraphContractError::framing(project::SchematicContractError::make("collection_limit", "/definitions", detail)));
}

// Sticks at the largest 64-bit value instead of wrapping, so a huge expansion cannot come round to
// a small number and pass a limit. For example, max - 1 plus 5 gives max, not 3.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

// What a definition comes to once every composite instance in it is expanded.
struct ExpansionSummary {
  // Levels of composite instances below the definition: 0 when it has none, otherwise one more
  // than its deepest child.
  std::uint64_t depth = 0;
  std::uint64_t terminals = 0;
  std::uint64_t nets = 0;
};

// A member's target within its definition: a terminal, or a child net through an instance.
struct MembershipTarget {
  // Part of the equality and the hash, so a terminal and a child net never compare equal even if
  // their texts agree. For a terminal, first is its id and second stays empty; for a child net
  // they are the instance id and the net id. Both are views, so the strings they point at must
  // outlive any set of targets.
  bool child_net = false;
  std::string_view first;
  std::string_view second;
  bool operator==(const MembershipTarget&) const = default;
};
struct MembershipTargetHash {
  std::size_t operator()(const MembershipTarget& t) const {
    const std::uint64_t words[3] = {t.child_net ? 1u : 0u, hash_bytes(t.first), hash_bytes(t.second)};
    return hash_words(words);
  }
};
using TargetSet = std::unordered_set<MembershipTarget, MembershipTargetHash>;

// Fills `index` with the list's ids, refusing an empty or repeated one.
template <class Rows>
bool index_ids(const Rows& rows, PositionIndex& index) {
  // Stops at the first bad row and leaves the index part filled, so a false result means the index
  // must not be used. The caller gives up the whole graph in that case.
  index.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id.empty() || !index.emplace(rows[i].id, i).second) return false;
  }
  return true;
}

}  // namespace

// The pointer leads into the graph's own storage and is good only while that graph is alive.
GraphContractResult<const StructuralDefinition*> find_structural_definition(const IndexedStructuralGraph& graph,
                                                                          std::string_view definition_id) {
  const auto found = graph.definition_index().find(definition_id);
  if (found == graph.definition_index().end()) return relationship("definition scope unavailable");
  return &graph.graph().definitions[found->second];
}

// A linear search over the list, needing no index. The view returned refers to the instance's own
// string, so the instances must outlive it.
GraphContractResult<std::string_view> resolve_composite_instance(std::span<const StructuralInstance> instances,
                                                                 std::string_view instance_id) {
  const auto found = std::ranges::find(instances, instance_id, &StructuralInstance::id);
  if (found == instances.end() || !found->definition_ref) return relationship("composite instance path unavailable");
  return std::string_view(*found->definition_ref);
}

GraphContractResult<IndexedStructuralGraph> render_structural_graph_c0_json(StructuralGraphC0 graph,
                                                                          const project::ContractLimits& limits) {
  if (auto valid = project::validate_contract_limits(limits); !valid) {
    return std::unexpected(GraphContractError::framing(std::move(valid.error())));
  }
  {
    // The buffer lives only in this block, so the text is freed before the structural checks build
    // their indexes. The graph is merely read here and moved on afterwards.
    json_output::LimitedJsonBuffer buffer(limits.max_input_bytes);
    if (!write_structural_graph_c0(buffer, graph)) {
      // A failed write has two causes, reported differently: the byte limit was reached, which is
      // a framing error, or the writer refused the content, whose own message is passed on as a
      // relationship error.
      if (buffer.exceeded()) {
        return std::unexpected(GraphContractError::framing(
            project::SchematicContractError::make("input_too_large", "", "JSON byte limit exceeded")));
      }
      return relationship(buffer.failure());
    }
    if (auto strict = project::validate_strict_json(buffer.bytes(), limits); !strict) {
      return std::unexpected(GraphContractError::framing(std::move(strict.error())));
    }
  }
  return check_structural_graph_c0(std::move(graph), limits);
}

GraphContractResult<IndexedStructuralGraph> check_structural_graph_c0(StructuralGraphC0 graph,
                                                                    const project::ContractLimits& limits) {
  // 1. Sizes, all totals taken in one pass before anything is indexed.
  std::uint64_t instances = 0, terminals = 0, nets = 0, members = 0;
  // These totals count each definition once as written. What they come to when instances are
  // expanded is bounded separately in step 5.
  for (const StructuralDefinition& d : graph.definitions) {
    instances += d.instances.size();
    terminals += d.terminals.size();
    nets += d.nets.size();
    for (const StructuralNet& n : d.nets) members += n.members.size();
  }
  if (graph.definitions.size() > limits.max_hierarchy_levels) {
    return collection_limit("definition count exceeds hierarchy limit");
  }
  if (instances > limits.max_components) return collection_limit("instances count exceeds limit");
  if (terminals > limits.max_terminals) return collection_limit("terminals count exceeds limit");
  if (nets > limits.max_nets) return collection_limit("nets count exceeds limit");
  if (members > limits.max_endpoints) return collection_limit("members count exceeds limit");

  IndexedStructuralGraph indexed;
  // Held on the heap so that its address stays put when the indexed result is moved out. The graph
  // parameter is spent from here on; everything below reads through g.
  indexed.graph_ = std::make_unique<const StructuralGraphC0>(std::move(graph));
  const StructuralGraphC0& g = *indexed.graph_;
  const std::size_t count = g.definitions.size();

  // 2. Definition identities; 3. the root.
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& id = g.definitions[i].id;
    if (id.empty() || !indexed.definition_index_.emplace(id, i).second) {
      return relationship("empty or duplicate definition identity");
    }
  }
  // Only the root's existence is tested. Definitions the root never reaches are still checked in
  // full by the steps below.
  if (!indexed.definition_index_.contains(g.root_definition_ref)) return relationship("root definition unavailable");

  // 4. Identities within each definition, composite targets and terminal owners. The id
  // indexes made here serve every later look-up by id.
  indexed.lookups_.resize(count);
  std::vector<std::size_t> composite_child;  // per instance of the definition in hand
  for (std::size_t i = 0; i < count; ++i) {
    const StructuralDefinition& d = g.definitions[i];
    DefinitionLookup& lookup = indexed.lookups_[i];
    if (!index_ids(d.instances, lookup.instances) || !index_ids(d.terminals, lookup.terminals) ||
        !index_ids(d.nets, lookup.nets)) {
      return relationship("empty or duplicate structural identity");
    }
    // Proving here that each child definition exists lets steps 5 and 6 dereference the look-up of
    // a child without testing it.
    for (const StructuralInstance& instance : d.instances) {
      if (instance.definition_ref && !indexed.definition_index_.contains(*instance.definition_ref)) {
        return relationship("child definition unavailable");
      }
    }
    for (const StructuralTerminal& terminal : d.terminals) {
      if (!terminal.instance_ref) continue;
      const auto owner = lookup.instances.find(*terminal.instance_ref);
      if (owner == lookup.instances.end()) return relationship("terminal owner unavailable");
      // Only an instance without a definition of its own may own a terminal. A terminal without an
      // owner was already skipped above.
      if (d.instances[owner->second].definition_ref) {
        return relationship("physical terminal cannot be owned by a composite instance");
      }
    }
  }

  // 5. Instantiation: each definition summarised once, children before their parent, with an
  // explicit stack so that depth costs no call stack.
  std::vector<std::optional<ExpansionSummary>> summaries(count);
  // Set while a definition is entered but not yet summarised, which means it is an ancestor of
  // whatever is popped next.
  std::vector<char> on_walk(count, 0);
  std::vector<std::pair<std::size_t, bool>> stack;  // (definition, after its children)
  const auto position_of = [&](const std::string& id) { return indexed.definition_index_.find(id)->second; };
  // Starting from every definition covers those the root does not reach. One already summarised
  // from an earlier start is popped and skipped at once.
  for (std::size_t start = 0; start < count; ++start) {
    stack.assign(1, {start, false});
    while (!stack.empty()) {
      const auto [at, after_children] = stack.back();
      stack.pop_back();
      // A definition can be waiting on the stack several times, once per instance that pushed it.
      // The first pop does the work and the others end here, which keeps shared children from
      // being taken for recursion.
      if (summaries[at]) continue;
      const StructuralDefinition& d = g.definitions[at];
      if (!after_children) {
        // Meeting a marked definition again means it lies below itself. With A holding an instance
        // of B and B one of A, A is marked, then B, and the second pop of A is refused.
        if (on_walk[at]) return relationship("recursive definition instantiation");
        on_walk[at] = 1;
        // Pushed before the children, so it comes off the stack after all of them and finds their
        // summaries ready.
        stack.emplace_back(at, true);
        for (const StructuralInstance& instance : d.instances) {
          if (!instance.definition_ref) continue;
          const std::size_t child = position_of(*instance.definition_ref);
          if (!summaries[child]) stack.emplace_back(child, false);
        }
        continue;
      }
      // A child counts once per instance, not once per definition. A definition with 1 terminal
      // and two instances of a child with 3 terminals comes to 1 + 3 + 3 = 7 terminals, and to
      // depth 1 if the child has no composites.
      ExpansionSummary summary{0, d.terminals.size(), d.nets.size()};
      bool composite = false;
      for (const StructuralInstance& instance : d.instances) {
        if (!instance.definition_ref) continue;
        const ExpansionSummary& child = *summaries[position_of(*instance.definition_ref)];
        composite = true;
        summary.depth = std::max(summary.depth, child.depth);
        summary.terminals = saturating_add(summary.terminals, child.terminals);
        summary.nets = saturating_add(summary.nets, child.nets);
      }
      if (composite) summary.depth = saturating_add(summary.depth, 1);
      if (summary.depth > limits.max_recursion_depth) {
        return relationship("definition instantiation depth exceeds limit");
      }
      if (summary.terminals > limits.max_terminals) return relationship("expanded terminals count exceeds limit");
      if (summary.nets > limits.max_nets) return relationship("expanded nets count exceeds limit");
      summaries[at] = summary;
      on_walk[at] = 0;
    }
  }

  // 6. Membership: every member resolves, no net lists a target twice and no two nets of one
  // definition share one.
  TargetSet net_targets;
  TargetSet definition_targets;
  for (std::size_t i = 0; i < count; ++i) {
    const StructuralDefinition& d = g.definitions[i];
    const DefinitionLookup& lookup = indexed.lookups_[i];
    definition_targets.clear();
    for (const StructuralNet& net : d.nets) {
      net_targets.clear();
      for (const StructuralMember& member : net.members) {
        MembershipTarget target;
        if (const auto* terminal = std::get_if<StructuralTerminalMember>(&member)) {
          if (!lookup.terminals.contains(terminal->terminal_ref)) return relationship("member terminal unavailable");
          target = {false, terminal->terminal_ref, {}};
        } else {
          const auto& child_net = std::get<StructuralChildNetMember>(member);
          const auto instance = lookup.instances.find(child_net.instance_ref);
          // A leaf instance has no nets inside to join, so it is refused just like a missing one.
          if (instance == lookup.instances.end() || !d.instances[instance->second].definition_ref) {
            return relationship("composite instance path unavailable");
          }
          const std::size_t child = position_of(*d.instances[instance->second].definition_ref);
          if (!indexed.lookups_[child].nets.contains(child_net.net_ref)) {
            return relationship("member child net unavailable");
          }
          target = {true, child_net.instance_ref, child_net.net_ref};
        }
        if (!net_targets.insert(target).second) return relationship("duplicate membership target within net");
      }
      // Merged only once the net is complete, so a clash found here is always with an earlier net
      // of the same definition.
      for (const MembershipTarget& target : net_targets) {
        if (!definition_targets.insert(target).second) {
          return relationship("terminal belongs to multiple resolved nets");
        }
      }
    }
  }
  return indexed;
}

// Walks down from the net with an explicit stack. If net N joins net X through instances U1 and U2
// of one child, and X holds terminal T, the result is T under path [U1] and T under path [U2].
GraphContractResult<std::vector<InstantiatedTerminal>> collect_instantiated_net_terminals(
    const IndexedStructuralGraph& graph, std::string_view definition_id, std::string_view net_id) {
  struct WorkItem {
    std::size_t definition;
    std::string_view net;
    std::vector<std::string> path;
  };
  // The set gives both the order of the result and its uniqueness, so the order in which the stack
  // is worked off does not matter.
  std::set<InstantiatedTerminal> reached;
  std::vector<WorkItem> stack;
  const auto start = graph.definition_index().find(definition_id);
  if (start == graph.definition_index().end()) return relationship("definition scope unavailable");
  stack.push_back({start->second, net_id, {}});
  while (!stack.empty()) {
    WorkItem item = std::move(stack.back());
    stack.pop_back();
    const StructuralDefinition& d = graph.graph().definitions[item.definition];
    const DefinitionLookup& lookup = graph.lookup(item.definition);
    const auto net = lookup.nets.find(item.net);
    if (net == lookup.nets.end()) return relationship("net unavailable in definition scope");
    for (const StructuralMember& member : d.nets[net->second].members) {
      if (const auto* terminal = std::get_if<StructuralTerminalMember>(&member)) {
        // The path is copied, not moved, because later members of the same net still need it.
        reached.insert(InstantiatedTerminal{item.path, terminal->terminal_ref});
        continue;
      }
      const auto& child_net = std::get<StructuralChildNetMember>(member);
      const auto instance = lookup.instances.find(child_net.instance_ref);
      if (instance == lookup.instances.end() || !d.instances[instance->second].definition_ref) {
        return relationship("composite instance path unavailable");
      }
      const auto child = graph.definition_index().find(*d.instances[instance->second].definition_ref);
      if (child == graph.definition_index().end()) return relationship("definition scope unavailable");
      std::vector<std::string> child_path;
      // Room for one more step is taken first, so appending the instance does not have to grow the
      // vector again.
      child_path.reserve(item.path.size() + 1);
      child_path = item.path;
      child_path.push_back(child_net.instance_ref);
      stack.push_back({child->second, child_net.net_ref, std::move(child_path)});
    }
  }
  // Elements of a set are const in place. Extracting each node allows its strings to be moved out,
  // and always taking the first keeps the sorted order.
  std::vector<InstantiatedTerminal> result;
  result.reserve(reached.size());
  while (!reached.empty()) result.push_back(std::move(reached.extract(reached.begin()).value()));
  return result;
}

}  // namespace norvex::design::compiled_graph::structural
