#pragma once

#include <string_view>
#include <vector>

#include "design/json_output/graph_row_types.hpp"
#include "design/json_output/row_fields.hpp"

namespace norvex::design::compiled_graph {

inline constexpr std::string_view kCompiledSchematicGraphA0Schema = "norvex_tembly.compiled_schematic_graph.a0";

using json_output::GraphComponentOccurrence;
using json_output::GraphGraphicalArtifactLink;
using json_output::GraphHierarchyOccurrence;
using json_output::GraphHierarchyTerminalBinding;
using json_output::GraphLocalNetOccurrence;
using json_output::GraphPageDefinition;
using json_output::GraphPageOccurrence;
using json_output::GraphTerminalOccurrence;
using json_output::GraphUnitDefinition;
using json_output::GraphUnitOccurrence;

// The compiled schematic graph: the units and pages of the design as defined and as placed, the
// components, local nets and terminals of every placed page, the bindings of terminals across
// the hierarchy and the links into the drawings, each collection in the graph's order. The
// schema is the constant above; the type, identity namespace and artifact key are constants of
// its writer.
struct CompiledSchematicGraph {
  std::vector<GraphUnitDefinition> unit_definitions;
  std::vector<GraphPageDefinition> page_definitions;
  std::vector<GraphUnitOccurrence> unit_occurrences;
  std::vector<GraphPageOccurrence> page_occurrences;
  std::vector<GraphHierarchyOccurrence> hierarchy_occurrences;
  std::vector<GraphComponentOccurrence> component_occurrences;
  std::vector<GraphLocalNetOccurrence> local_net_occurrences;
  std::vector<GraphTerminalOccurrence> terminal_occurrences;
  std::vector<GraphHierarchyTerminalBinding> hierarchy_terminal_bindings;
  std::vector<GraphGraphicalArtifactLink> graphical_artifact_links;
  bool operator==(const CompiledSchematicGraph&) const = default;
};

// Hands every row of the graph to `f`, list after list, each in its order.
template <class F>
void for_each_graph_row(const CompiledSchematicGraph& graph, F&& f) {
  const auto all = [&](const auto& rows) {
    for (const auto& row : rows) f(row);
  };
  all(graph.unit_definitions);
  all(graph.page_definitions);
  all(graph.unit_occurrences);
  all(graph.page_occurrences);
  all(graph.hierarchy_occurrences);
  all(graph.component_occurrences);
  all(graph.local_net_occurrences);
  all(graph.terminal_occurrences);
  all(graph.hierarchy_terminal_bindings);
  all(graph.graphical_artifact_links);
}

// A reader of the graph's rows, handed each row by a walk that reads it for a check of its own:
// a count over the same rows takes them while they are still in cache, instead of in a walk of
// its own over a graph that may be larger than the cache.
class GraphRowReader {
 public:
  virtual void read(const GraphUnitDefinition& row) = 0;
  virtual void read(const GraphPageDefinition& row) = 0;
  virtual void read(const GraphUnitOccurrence& row) = 0;
  virtual void read(const GraphPageOccurrence& row) = 0;
  virtual void read(const GraphHierarchyOccurrence& row) = 0;
  virtual void read(const GraphComponentOccurrence& row) = 0;
  virtual void read(const GraphLocalNetOccurrence& row) = 0;
  virtual void read(const GraphTerminalOccurrence& row) = 0;
  virtual void read(const GraphHierarchyTerminalBinding& row) = 0;
  virtual void read(const GraphGraphicalArtifactLink& row) = 0;

 protected:
  ~GraphRowReader() = default;
};

// The reader that hands every row to `count.add(row)`.
template <class Count>
class GraphRowsTo final : public GraphRowReader {
 public:
  explicit GraphRowsTo(Count& count) : count_(count) {}
  void read(const GraphUnitDefinition& row) override { count_.add(row); }
  void read(const GraphPageDefinition& row) override { count_.add(row); }
  void read(const GraphUnitOccurrence& row) override { count_.add(row); }
  void read(const GraphPageOccurrence& row) override { count_.add(row); }
  void read(const GraphHierarchyOccurrence& row) override { count_.add(row); }
  void read(const GraphComponentOccurrence& row) override { count_.add(row); }
  void read(const GraphLocalNetOccurrence& row) override { count_.add(row); }
  void read(const GraphTerminalOccurrence& row) override { count_.add(row); }
  void read(const GraphHierarchyTerminalBinding& row) override { count_.add(row); }
  void read(const GraphGraphicalArtifactLink& row) override { count_.add(row); }

 private:
  Count& count_;
};

// The members of the graph's JSON form in their order, for its one writer (graph_a0_json.hpp)
// and its one reader (projection_parts/graph_reader.hpp): the three constants, then the ten
// collections.
constexpr auto describe(json_output::RowOf<CompiledSchematicGraph>) {
  using R = CompiledSchematicGraph;
  using json_output::constant;
  using json_output::field;
  return json_output::row_fields(
      "CompiledSchematicGraph", constant("schema", kCompiledSchematicGraphA0Schema),
      constant("type", "sch.compiled_schematic_graph"),
      constant("identity_namespace", "sch.compiled_schematic_graph.a0"),
      field("unit_definitions", &R::unit_definitions), field("page_definitions", &R::page_definitions),
      field("unit_occurrences", &R::unit_occurrences), field("page_occurrences", &R::page_occurrences),
      field("hierarchy_occurrences", &R::hierarchy_occurrences),
      field("component_occurrences", &R::component_occurrences),
      field("local_net_occurrences", &R::local_net_occurrences),
      field("terminal_occurrences", &R::terminal_occurrences),
      field("hierarchy_terminal_bindings", &R::hierarchy_terminal_bindings),
      field("graphical_artifact_links", &R::graphical_artifact_links));
}

}  // namespace norvex::design::compiled_graph
