#include "design/compiled_graph/graph_a0_json.hpp"

#include "design/json_output/graph_rows.hpp"

namespace norvex::design::compiled_graph {

bool write_compiled_schematic_graph(json_output::JsonByteVec& sink, const CompiledSchematicGraph& graph) {
  return json_output::write_json(sink, graph);
}

bool write_compiled_schematic_graph(json_output::DesignB0ByteCounter& sink, const CompiledSchematicGraph& graph) {
  return json_output::write_json(sink, graph);
}

bool write_compiled_schematic_graph(json_output::CompiledGraphByteCounter& sink, const CompiledSchematicGraph& graph) {
  return json_output::write_json(sink, graph);
}

bool serialize(const CompiledSchematicGraph& graph, json_output::JsonByteVec& buffer) {
  return write_compiled_schematic_graph(buffer, graph);
}

bool count_design_b0(const CompiledSchematicGraph& graph, json_output::DesignB0ByteCounter& counter) {
  return write_compiled_schematic_graph(counter, graph);
}

}  // namespace norvex::design::compiled_graph
