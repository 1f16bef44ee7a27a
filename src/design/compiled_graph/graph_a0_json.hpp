#pragma once

#include <string_view>

#include "design/compiled_graph/compiled_schematic_graph.hpp"
#include "design/json_output/graph_rows.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"

namespace norvex::design::compiled_graph {

// The graph as one compact object: the three constants, then the ten collections in order,
// each row as its writer makes it. One writer runs on every sink, so the design b0 output's
// count of the graph is the length of the text written afterwards.
template <class Sink>
bool write_compiled_schematic_graph(Sink& sink, const CompiledSchematicGraph& graph) {
  json_output::JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kCompiledSchematicGraphA0Schema) && o.str("type", "sch.compiled_schematic_graph") &&
         o.str("identity_namespace", "sch.compiled_schematic_graph.a0") &&
         o.list("unit_definitions", graph.unit_definitions) && o.list("page_definitions", graph.page_definitions) &&
         o.list("unit_occurrences", graph.unit_occurrences) && o.list("page_occurrences", graph.page_occurrences) &&
         o.list("hierarchy_occurrences", graph.hierarchy_occurrences) &&
         o.list("component_occurrences", graph.component_occurrences) &&
         o.list("local_net_occurrences", graph.local_net_occurrences) &&
         o.list("terminal_occurrences", graph.terminal_occurrences) &&
         o.list("hierarchy_terminal_bindings", graph.hierarchy_terminal_bindings) &&
         o.list("graphical_artifact_links", graph.graphical_artifact_links) && o.close();
}

// Appends the graph to a buffer; a buffer that grows cannot fail.
inline bool serialize(const CompiledSchematicGraph& graph, json_output::JsonByteVec& buffer) {
  return write_compiled_schematic_graph(buffer, graph);
}

// Counts the same bytes against the design b0 output limit; the first refused piece ends the
// count with the counter's failure and its exceeded flag set.
inline bool count_design_b0(const CompiledSchematicGraph& graph, json_output::DesignB0ByteCounter& counter) {
  return write_compiled_schematic_graph(counter, graph);
}

}  // namespace norvex::design::compiled_graph
