#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "design/json_rows.hpp"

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

// Hands every list of the graph's rows to `f`, as a span, in the graph's order.
template <class F>
void for_each_graph_list(const CompiledSchematicGraph& graph, F&& f) {
  f(std::span(graph.unit_definitions));
  f(std::span(graph.page_definitions));
  f(std::span(graph.unit_occurrences));
  f(std::span(graph.page_occurrences));
  f(std::span(graph.hierarchy_occurrences));
  f(std::span(graph.component_occurrences));
  f(std::span(graph.local_net_occurrences));
  f(std::span(graph.terminal_occurrences));
  f(std::span(graph.hierarchy_terminal_bindings));
  f(std::span(graph.graphical_artifact_links));
}

// A reader of the graph's rows, handed them in short runs by a walk that reads them for a check
// of its own: a count over the same rows takes them while they are still in cache, instead of in
// a walk of its own over a graph that may be larger than the cache.
class GraphRowReader {
 public:
  virtual void read(std::span<const GraphUnitDefinition> rows) = 0;
  virtual void read(std::span<const GraphPageDefinition> rows) = 0;
  virtual void read(std::span<const GraphUnitOccurrence> rows) = 0;
  virtual void read(std::span<const GraphPageOccurrence> rows) = 0;
  virtual void read(std::span<const GraphHierarchyOccurrence> rows) = 0;
  virtual void read(std::span<const GraphComponentOccurrence> rows) = 0;
  virtual void read(std::span<const GraphLocalNetOccurrence> rows) = 0;
  virtual void read(std::span<const GraphTerminalOccurrence> rows) = 0;
  virtual void read(std::span<const GraphHierarchyTerminalBinding> rows) = 0;
  virtual void read(std::span<const GraphGraphicalArtifactLink> rows) = 0;

 protected:
  ~GraphRowReader() = default;
};

// The reader that hands every run of rows to `count.add(rows)`.
template <class Count>
class GraphRowsTo final : public GraphRowReader {
 public:
  explicit GraphRowsTo(Count& count) : count_(count) {}
  void read(std::span<const GraphUnitDefinition> rows) override { count_.add(rows); }
  void read(std::span<const GraphPageDefinition> rows) override { count_.add(rows); }
  void read(std::span<const GraphUnitOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphPageOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphHierarchyOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphComponentOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphLocalNetOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphTerminalOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphHierarchyTerminalBinding> rows) override { count_.add(rows); }
  void read(std::span<const GraphGraphicalArtifactLink> rows) override { count_.add(rows); }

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
