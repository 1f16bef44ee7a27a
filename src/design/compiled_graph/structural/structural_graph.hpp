#pragma once

// The structural graph: definitions with their instances, terminals and nets, a net's members
// being terminals of its definition or nets of child definitions reached through composite
// instances. Every structural graph of the program passes through one gate before it is used:
// it is written as "norvex_tembly.structural_graph.c0" under the input byte ceiling, read back
// strictly, checked (sizes, identities, ownership, recursion, depth, expanded size, membership)
// and handed back indexed. The text itself is never kept.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/id_index.hpp"
#include "design/json_rows.hpp"
#include "design/budgets.hpp"
#include "platform/memory.hpp"

namespace norvex::design::compiled_graph {

inline constexpr std::string_view kStructuralGraphSchema = "norvex_tembly.structural_graph.c0";

struct StructuralDefinition {
  std::string id;
  std::vector<json_output::StructuralInstance> instances;
  std::vector<json_output::StructuralTerminal> terminals;
  std::vector<json_output::StructuralNet> nets;
  bool operator==(const StructuralDefinition&) const = default;
};

struct StructuralGraphC0 {
  std::string root_definition_ref;
  std::vector<StructuralDefinition> definitions;
  std::vector<std::string> gaps;
  bool operator==(const StructuralGraphC0&) const = default;
};

// First positions of a definition's instances, terminals and nets by id.
struct StructuralDefinitionIndex {
  FirstIdIndex instances;
  FirstIdIndex terminals;
  FirstIdIndex nets;
};

// A checked graph with its definition index (ids in byte order to positions) and, per
// definition, the first position of each instance, terminal and net id.
class IndexedStructuralGraph {
 public:
  IndexedStructuralGraph() = default;
  IndexedStructuralGraph(const IndexedStructuralGraph&) = delete;
  IndexedStructuralGraph& operator=(const IndexedStructuralGraph&) = delete;
  IndexedStructuralGraph(IndexedStructuralGraph&&) = default;
  IndexedStructuralGraph& operator=(IndexedStructuralGraph&&) = default;

  const StructuralGraphC0& graph() const { return graph_; }
  const std::map<std::string, std::size_t, std::less<>>& definition_index() const { return definition_index_; }
  const StructuralDefinitionIndex& rows_of(std::size_t definition) const { return rows_[definition]; }

  // The graph and index copied whole.
  IndexedStructuralGraph clone() const;

  // The gaps let go. No check reads a gap and no index holds one, and the text without them
  // only loses strings of one array, so the graph passes the gate under any limits it passed.
  void drop_gaps() { platform::release_room(graph_.gaps); }

 private:
  friend compile_errors::GraphContractResult<IndexedStructuralGraph> check_structural_graph_c0(
      StructuralGraphC0 graph, const project::ContractLimits& limits);
  void build_row_indexes();

  StructuralGraphC0 graph_;
  std::map<std::string, std::size_t, std::less<>> definition_index_;
  std::vector<StructuralDefinitionIndex> rows_;
};

// The gate: limits checked, the c0 text written under max_input_bytes ("input_too_large"),
// re-read with the strict reader, then the structural checks.
compile_errors::GraphContractResult<IndexedStructuralGraph> render_structural_graph_c0_json(
    StructuralGraphC0 graph, const project::ContractLimits& limits);

// The checks alone, on a graph whose text already passed.
compile_errors::GraphContractResult<IndexedStructuralGraph> check_structural_graph_c0(
    StructuralGraphC0 graph, const project::ContractLimits& limits);

// The definition of that id, or "definition scope unavailable".
compile_errors::GraphContractResult<const StructuralDefinition*> find_structural_definition(
    const IndexedStructuralGraph& graph, std::string_view id);

// The definition the first instance of that id instantiates, or "composite instance path
// unavailable" for a missing or leaf instance.
compile_errors::GraphContractResult<std::string_view> resolve_composite_instance(
    const std::vector<json_output::StructuralInstance>& instances, std::string_view id);

}  // namespace norvex::design::compiled_graph

