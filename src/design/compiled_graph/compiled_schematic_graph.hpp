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
