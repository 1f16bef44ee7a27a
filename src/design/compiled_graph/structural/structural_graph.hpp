#pragma once

// The structural graph: the definitions of a design or a system, the instances placed in each,
// its terminals and its nets, whose members are terminals of the same definition or nets of a
// child definition reached through a composite instance. Every structural graph the program
// builds passes the gate below before it is used: it is written as its c0 document in memory
// under the contract's input limit, the text is re-read strictly, and the graph is checked and
// indexed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/compile_errors/compile_errors.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/view_members.hpp"
#include "design/project/schematic_contract.hpp"
#include "design/seeded_hash.hpp"

namespace norvex::design::compiled_graph::structural {

using compile_errors::GraphContractError;
using compile_errors::GraphContractResult;
using json_output::StructuralChildNetMember;
using json_output::StructuralInstance;
using json_output::StructuralMember;
using json_output::StructuralNet;
using json_output::StructuralTerminal;
using json_output::StructuralTerminalMember;

inline constexpr std::string_view kStructuralGraphC0Schema = "norvex_tembly.structural_graph.c0";

struct StructuralDefinition {
  std::string id;
  std::vector<StructuralInstance> instances;
  std::vector<StructuralTerminal> terminals;
  std::vector<StructuralNet> nets;
  bool operator==(const StructuralDefinition&) const = default;
};

struct StructuralGraphC0 {
  std::string root_definition_ref;
  std::vector<StructuralDefinition> definitions;
  std::vector<std::string> gaps;  // the builder's notes; nothing checks them
  bool operator==(const StructuralGraphC0&) const = default;
};

using PositionIndex = std::unordered_map<std::string_view, std::size_t, StringHash, std::equal_to<>>;

// The ids of one definition's lists, each to the position of its row. The checks have made the
// ids of each list unique, so a look-up gives the row a scan would find first.
struct DefinitionLookup {
  PositionIndex instances;
  PositionIndex terminals;
  PositionIndex nets;
};

// A checked structural graph with its definition index (definition id to position). The
// lookups, one per definition in order, hold views into the graph's own texts, so the graph is
// kept behind a pointer (moving the index never moves a text) and handed out only for reading.
class IndexedStructuralGraph {
 public:
  const StructuralGraphC0& graph() const { return *graph_; }
  const std::map<std::string, std::size_t, std::less<>>& definition_index() const { return definition_index_; }
  const DefinitionLookup& lookup(std::size_t definition) const { return lookups_[definition]; }

  IndexedStructuralGraph(IndexedStructuralGraph&&) = default;
  IndexedStructuralGraph& operator=(IndexedStructuralGraph&&) = default;

 private:
  friend GraphContractResult<IndexedStructuralGraph> check_structural_graph_c0(StructuralGraphC0 graph,
                                                                             const project::ContractLimits& limits);
  IndexedStructuralGraph() = default;
  std::unique_ptr<const StructuralGraphC0> graph_;
  std::map<std::string, std::size_t, std::less<>> definition_index_;
  std::vector<DefinitionLookup> lookups_;
};

template <class Sink>
bool write_json(Sink& sink, const StructuralDefinition& d) {
  json_output::JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", d.id) && o.list("instances", d.instances) && o.list("terminals", d.terminals) &&
         o.list("nets", d.nets) && o.close();
}

// The c0 document, compact, members in their fixed order, absent optional members left out.
template <class Sink>
bool write_structural_graph_c0(Sink& sink, const StructuralGraphC0& g) {
  json_output::JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kStructuralGraphC0Schema) && o.str("root_definition_ref", g.root_definition_ref) &&
         o.list("definitions", g.definitions) && o.str_array("gaps", g.gaps) && o.close();
}

// The gate: the limits checked, the document written within `max_input_bytes` and re-read
// strictly under the same limits, then the structural checks. The text is dropped.
GraphContractResult<IndexedStructuralGraph> render_structural_graph_c0_json(StructuralGraphC0 graph,
                                                                          const project::ContractLimits& limits);

// The checks that end the gate: collection sizes, identities, terminal owners, composite
// targets, recursion, depth and expanded sizes of every definition, and net membership.
GraphContractResult<IndexedStructuralGraph> check_structural_graph_c0(StructuralGraphC0 graph,
                                                                    const project::ContractLimits& limits);

// The definition of that id, or "definition scope unavailable".
GraphContractResult<const StructuralDefinition*> find_structural_definition(const IndexedStructuralGraph& graph,
                                                                          std::string_view definition_id);
// The definition a composite instance names: the first instance of that id in the list, or
// "composite instance path unavailable" when there is none or it is a leaf.
GraphContractResult<std::string_view> resolve_composite_instance(std::span<const StructuralInstance> instances,
                                                                 std::string_view instance_id);

// A terminal reached from a net: the composite instances walked from the starting definition
// (outermost first; empty for the starting definition's own terminals) and the terminal's id.
struct InstantiatedTerminal {
  std::vector<std::string> instance_path;
  std::string terminal_id;
  auto operator<=>(const InstantiatedTerminal&) const = default;
  bool operator==(const InstantiatedTerminal&) const = default;
};

// Every terminal one net reaches once its child nets are expanded through the hierarchy, in
// (path, terminal) order, each once per path that reaches it.
GraphContractResult<std::vector<InstantiatedTerminal>> collect_instantiated_net_terminals(
    const IndexedStructuralGraph& graph, std::string_view definition_id, std::string_view net_id);

}  // namespace norvex::design::compiled_graph::structural
