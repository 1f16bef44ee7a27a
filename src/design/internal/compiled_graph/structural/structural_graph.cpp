/*
 * Admits a structural graph and turns it into an indexed one, or returns the first rule it breaks.
 * The rendering entry validates the limits and proves the graph's text before handing over to the
 * structural checks, which run from cheap to costly: sizes, definition ids, rows and references,
 * the instantiation walk, then net membership. Later stages look ids up without testing the result
 * because earlier ones proved them present, so the order of the stages matters. Positions in the
 * definition list are the shared key between the definition index, the row indexes and the
 * summaries.
 */
#include "design/compilation.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "core/checked_reserve.hpp"
#include "core/running_count.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compile_errors/strict_checked_rows.hpp"
#include "design/internal/compiled_graph/structural/structural_graph_writer.hpp"
#include "design/json_documents.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"
#include "design/internal/compiled_graph/structural/structural_graph.hpp"

namespace norvex::design::internal::compiled_graph {
namespace {

using compile_errors::GraphContractError;
using json_output::StructuralChildNetMember;
using json_output::StructuralTerminalMember;

using core::saturating_add;

// Each membership target of a definition with the net it was last met in, by the net's place.
using TerminalTargets = std::unordered_map<std::string_view, std::size_t, core::StringHash, std::equal_to<>>;
using ChildTargets = std::unordered_map<core::TextViewPair, std::size_t, core::TextViewPairHash>;

// Enters the target as met in net `net`: false when this net met it already. `shared` is set
// when an earlier net met it; the target then counts as this net's, so that a second mention
// here is still told as a duplicate within the net.
template <class Targets, class Key>
bool enter_target(Targets& targets, const Key& key, std::size_t net, bool& shared) {
  // An existing entry is left as it was, so it still names the last net that held the target. If
  // net 0 holds "a" and net 1 lists "a" twice, the first mention changes 0 to 1 and sets `shared`,
  // and the second finds 1 and returns false.
  const auto [at, entered] = targets.try_emplace(key, net);
  if (entered) return true;
  if (at->second == net) return false;
  at->second = net;
  shared = true;
  return true;
}

// Totals for a definition with all its instances expanded. Depth counts the instantiation steps
// below it, so a definition with only leaf instances has depth 0.
struct Summary {
  bool done = false;
  std::uint64_t depth = 0;
  std::uint64_t terminals = 0;
  std::uint64_t nets = 0;
};

// The index holds one entry per distinct id, so three rows with ids a, b, a give a size of two and
// fail. An empty id counts as distinct there and needs its own pass.
bool has_unique_nonempty_ids(const auto& rows, const FirstIdIndex& index) {
  if (index.size() != rows.size()) return false;
  return std::none_of(rows.begin(), rows.end(), [](const auto& row) { return row.id.empty(); });
}

}  // namespace

// Entry i of `rows_` describes definition i, and the checks and walks depend on that pairing. It
// has to run again whenever `graph_` is replaced, as the indexes are made from the rows then
// present.
void IndexedStructuralGraph::build_row_indexes() {
  rows_.clear();
  core::reserve_bounded(rows_, graph_.definitions.size());
  for (const StructuralDefinition& d : graph_.definitions) {
    rows_.push_back(StructuralDefinitionIndex{
        FirstIdIndex(d.instances, [](const auto& r) -> const std::string& { return r.id; }),
        FirstIdIndex(d.terminals, [](const auto& r) -> const std::string& { return r.id; }),
        FirstIdIndex(d.nets, [](const auto& r) -> const std::string& { return r.id; })});
  }
}

// The row indexes are built afresh from the copy's own rows instead of being taken from this
// graph. The definition index can be copied as it is, because it maps ids to positions and the
// copy keeps the order.
IndexedStructuralGraph IndexedStructuralGraph::clone() const {
  IndexedStructuralGraph copy;
  copy.graph_ = graph_;
  copy.definition_index_ = definition_index_;
  copy.build_row_indexes();
  return copy;
}

compile_errors::GraphContractResult<const StructuralDefinition*> find_structural_definition(
    const IndexedStructuralGraph& graph, std::string_view id) {
  const auto found = graph.definition_index().find(id);
  if (found == graph.definition_index().end()) return compile_errors::relationship_failure("definition scope unavailable");
  // Points into the graph's own vector, so it is valid only while that graph lives and its
  // definitions stay unmoved.
  return &graph.graph().definitions[found->second];
}

compile_errors::GraphContractResult<std::string_view> resolve_composite_instance(
    const std::vector<json_output::StructuralInstance>& instances, std::string_view id) {
  const auto found = std::find_if(instances.begin(), instances.end(), [&](const auto& i) { return i.id == id; });
  if (found == instances.end() || !found->definition_ref) {
    return compile_errors::relationship_failure("composite instance path unavailable");
  }
  // A view of the row's own string: the caller must keep `instances` alive and unchanged while
  // using it.
  return std::string_view(*found->definition_ref);
}

compile_errors::GraphContractResult<IndexedStructuralGraph> render_structural_graph_c0_json(
    StructuralGraphC0 graph, const project::ContractLimits& limits) {
  // The validated limits, not the caller's, govern both steps below. A graph with a text fault and
  // a broken relationship reports the text fault, since the structural checks start only after the
  // text has passed.
  auto checked = project::validate_contract_limits(limits);
  if (!checked) return std::unexpected(GraphContractError::framing(std::move(checked.error())));
  auto proved = compile_errors::prove_input_document(
      *checked, [&](auto& sink) { return write_structural_graph_c0(sink, graph); });
  if (!proved) return platform::forward_error(proved);
  return check_structural_graph_c0(std::move(graph), *checked);
}

compile_errors::GraphContractResult<IndexedStructuralGraph> check_structural_graph_c0(
    StructuralGraphC0 graph, const project::ContractLimits& limits) {
  // Refers to the parameter, which is moved from further down; past that point `definitions` takes
  // its place.
  const auto& defs = graph.definitions;

  // Sizes first, in one pass, so that an oversized graph costs no indexing.
  std::uint64_t instances = 0, terminals = 0, nets = 0, members = 0;
  // These are rows as written, not as instantiated. A child with two terminals counts two here
  // however often it is placed; the expanded totals are held to the same limits in the walk below.
  for (const StructuralDefinition& d : defs) {
    instances += d.instances.size();
    terminals += d.terminals.size();
    nets += d.nets.size();
    for (const auto& n : d.nets) members += n.members.size();
  }
  if (defs.size() > limits.max_hierarchy_levels) {
    return compile_errors::collection_limit_failure("/definitions", "definition count exceeds hierarchy limit");
  }
  if (instances > limits.max_components) return compile_errors::collection_limit_failure("/definitions", "instances count exceeds limit");
  if (terminals > limits.max_terminals) return compile_errors::collection_limit_failure("/definitions", "terminals count exceeds limit");
  if (nets > limits.max_nets) return compile_errors::collection_limit_failure("/definitions", "nets count exceeds limit");
  if (members > limits.max_endpoints) return compile_errors::collection_limit_failure("/definitions", "members count exceeds limit");

  IndexedStructuralGraph result;
  // A failed emplace means the id is already taken, so one condition covers duplicates and a
  // successful one records the position.
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].id.empty() || !result.definition_index_.emplace(defs[i].id, i).second) {
      return compile_errors::relationship_failure("empty or duplicate definition identity");
    }
  }
  if (!result.definition_index_.contains(graph.root_definition_ref)) {
    return compile_errors::relationship_failure("root definition unavailable");
  }
  // The move comes before the row indexes are built, so that they are made from the rows the
  // result will own.
  result.graph_ = std::move(graph);
  result.build_row_indexes();
  const auto& definitions = result.graph_.definitions;
  // Reads the lookup without testing for the end, so it may be given only ids already proved to be
  // in the index. The loop below proves that for the instance references, which is why it finishes
  // before the walk begins.
  const auto position_of = [&](std::string_view id) { return result.definition_index_.find(id)->second; };

  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const StructuralDefinition& d = definitions[i];
    const StructuralDefinitionIndex& rows = result.rows_[i];
    if (!has_unique_nonempty_ids(d.instances, rows.instances) || !has_unique_nonempty_ids(d.terminals, rows.terminals) ||
        !has_unique_nonempty_ids(d.nets, rows.nets)) {
      return compile_errors::relationship_failure("empty or duplicate structural identity");
    }
    for (const auto& instance : d.instances) {
      if (instance.definition_ref && !result.definition_index_.contains(*instance.definition_ref)) {
        return compile_errors::relationship_failure("child definition unavailable");
      }
    }
    // A terminal without an instance reference has no owner to check. One that names an instance
    // needs a leaf, because a composite's terminals are reached through its child nets.
    for (const auto& terminal : d.terminals) {
      if (!terminal.instance_ref) continue;
      const auto owner = rows.instances.find(*terminal.instance_ref);
      if (!owner) return compile_errors::relationship_failure("terminal owner unavailable");
      if (d.instances[*owner].definition_ref) {
        return compile_errors::relationship_failure("physical terminal cannot be owned by a composite instance");
      }
    }
  }

  // Each definition is summarised once, whatever the number of paths that reach it.
  std::vector<Summary> summaries(definitions.size());
  // Marks definitions entered but not yet summarised, which at any moment are the ancestors of the
  // one being visited.
  std::vector<char> on_walk(definitions.size(), 0);
  // A depth-first walk without call recursion, so nesting costs heap and not call stack. The flag
  // tells the first visit, which queues the children, from the second, which sums them up.
  std::vector<std::pair<std::size_t, bool>> stack;
  for (std::size_t start = 0; start < definitions.size(); ++start) {
    stack.assign(1, {start, false});
    while (!stack.empty()) {
      const auto [position, after_children] = stack.back();
      stack.pop_back();
      // A child placed twice by one parent is queued twice before either entry is handled; the
      // second is dropped here.
      if (summaries[position].done) continue;
      const StructuralDefinition& d = definitions[position];
      if (!after_children) {
        // Meeting a marked definition on a first visit means it contains itself, directly or
        // through others.
        if (on_walk[position]) return compile_errors::relationship_failure("recursive definition instantiation");
        on_walk[position] = 1;
        // Pushed before the children, so it is popped after them and finds their summaries
        // finished.
        stack.emplace_back(position, true);
        for (const auto& instance : d.instances) {
          if (!instance.definition_ref) continue;
          const std::size_t child = position_of(*instance.definition_ref);
          if (!summaries[child].done) stack.emplace_back(child, false);
        }
        continue;
      }
      // Added once per instance, not once per definition: a root with 1 terminal and two instances
      // of a child with 2 gets 1 + 2 + 2 = 5, at depth 1.
      Summary summary{true, 0, d.terminals.size(), d.nets.size()};
      for (const auto& instance : d.instances) {
        if (!instance.definition_ref) continue;
        const Summary& child = summaries[position_of(*instance.definition_ref)];
        summary.depth = std::max(summary.depth, child.depth + 1);
        // Saturation keeps a huge total from wrapping round to a small one that would pass the
        // limit.
        summary.terminals = saturating_add(summary.terminals, child.terminals);
        summary.nets = saturating_add(summary.nets, child.nets);
      }
      // Applied to each definition the outer loop starts from or reaches, so even one the root
      // never instantiates must keep within the limits.
      if (summary.depth > limits.max_recursion_depth) {
        return compile_errors::collection_limit_failure("/definitions", "definition instantiation depth exceeds limit");
      }
      if (summary.terminals > limits.max_terminals) {
        return compile_errors::collection_limit_failure("/definitions", "expanded terminals count exceeds limit");
      }
      if (summary.nets > limits.max_nets) return compile_errors::collection_limit_failure("/definitions", "expanded nets count exceeds limit");
      summaries[position] = summary;
      on_walk[position] = 0;
    }
  }

  // One table of targets per definition rather than one per net: a net is checked against the
  // others as its members are met, and no table is emptied per net (an emptied table keeps the
  // room of the largest net, and clearing it again costs that room each time).
  TerminalTargets terminal_targets;
  ChildTargets child_targets;
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const StructuralDefinition& d = definitions[i];
    const StructuralDefinitionIndex& rows = result.rows_[i];
    // Ids are unique only within a definition, so a target met in the previous one says nothing
    // about this one.
    terminal_targets.clear();
    child_targets.clear();
    for (std::size_t n = 0; n < d.nets.size(); ++n) {
      // A target an earlier net holds fails the net once all its members passed their own checks.
      bool shared = false;
      for (const auto& member : d.nets[n].members) {
        if (const auto* t = std::get_if<StructuralTerminalMember>(&member)) {
          if (!rows.terminals.contains(t->terminal_ref)) {
            return compile_errors::relationship_failure("member terminal unavailable");
          }
          if (!enter_target(terminal_targets, std::string_view(t->terminal_ref), n, shared)) {
            return compile_errors::relationship_failure("duplicate membership target within net");
          }
          continue;
        }
        const auto& c = std::get<StructuralChildNetMember>(member);
        const auto instance = rows.instances.find(c.instance_ref);
        if (!instance || !d.instances[*instance].definition_ref) {
          return compile_errors::relationship_failure("composite instance path unavailable");
        }
        // The instance's reference was proved earlier, and the child's position also selects its
        // row index, so the net is looked up in the child and not in this definition.
        const std::size_t child = position_of(*d.instances[*instance].definition_ref);
        if (!result.rows_[child].nets.contains(c.net_ref)) {
          return compile_errors::relationship_failure("member child net unavailable");
        }
        // The key pairs instance and net: net C through I1 and net C through I2 are different
        // targets and may sit in different nets.
        if (!enter_target(child_targets, core::TextViewPair(c.instance_ref, c.net_ref), n, shared)) {
          return compile_errors::relationship_failure("duplicate membership target within net");
        }
      }
      if (shared) return compile_errors::relationship_failure("terminal belongs to multiple resolved nets");
    }
  }
  return result;
}

}  // namespace norvex::design::internal::compiled_graph
