#pragma once

// The members of the compiled schematic graph a0 in their JSON order, for its one writer
// (graph_a0_json.hpp) and its one reader (projection_parts/graph_reader.hpp): the three
// constants, then the ten collections.

#include "design/compiled_graph/compiled_schematic_graph.hpp"
#include "design/json_output/graph_row_fields.hpp"

namespace norvex::design::compiled_graph {

constexpr auto describe(json_output::RowOf<CompiledSchematicGraph>) {
  using R = CompiledSchematicGraph;
  using json_output::constant;
  using json_output::field;
  return json_output::row_fields(
      "CompiledSchematicGraph", constant("schema", kCompiledSchematicGraphA0Schema),
      constant("type", "sch.compiled_schematic_graph"), constant("identity_namespace", "sch.compiled_schematic_graph.a0"),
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
