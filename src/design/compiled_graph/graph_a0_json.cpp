/*
 * Builds the graph writer once for each of four sinks and offers two plain functions that run it
 * on a buffer or on a counter.
 */
#include "design/compiled_graph/graph_a0_json.hpp"

namespace norvex::design::compiled_graph {

// The header declares instantiations extern, so sources that include it rely on these definitions
// to link.
template bool write_compiled_schematic_graph(json_output::JsonByteVec&, const CompiledSchematicGraph&);
template bool write_compiled_schematic_graph(json_output::DesignB0ByteCounter&, const CompiledSchematicGraph&);
template bool write_compiled_schematic_graph(json_output::CompiledGraphByteCounter&, const CompiledSchematicGraph&);
template bool write_compiled_schematic_graph(JoinedGraphByteCounter&, const CompiledSchematicGraph&);

bool serialize(const CompiledSchematicGraph& graph, json_output::JsonByteVec& buffer) {
  return write_compiled_schematic_graph(buffer, graph);
}

bool count_design_b0(const CompiledSchematicGraph& graph, json_output::DesignB0ByteCounter& counter) {
  return write_compiled_schematic_graph(counter, graph);
}

}  // namespace norvex::design::compiled_graph
