#pragma once

#include <string_view>
#include <vector>

#include "design/json_output/graph_row_types.hpp"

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

}  // namespace norvex::design::compiled_graph
