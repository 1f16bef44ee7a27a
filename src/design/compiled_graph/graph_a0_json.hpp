#pragma once

#include <string_view>

#include "design/compiled_graph/compiled_schematic_graph.hpp"
#include "design/json_output/graph_rows.hpp"
#include "design/json_output/json_sinks.hpp"

namespace norvex::design::compiled_graph {

// The graph as one compact object, as compiled_schematic_graph.hpp lists its members, each row
// as its writer makes it. One writer runs on every sink, so the design b0 output's count of the
// graph is the length of the text written afterwards. The sink keeps its own type (a counter
// that checks what it counts sees every piece), and the three sinks most sources write the
// graph to are built once, in graph_a0_json.cpp.
template <class Sink>
bool write_compiled_schematic_graph(Sink& sink, const CompiledSchematicGraph& graph) {
  return json_output::write_json(sink, graph);
}
extern template bool write_compiled_schematic_graph(json_output::JsonByteVec&, const CompiledSchematicGraph&);
extern template bool write_compiled_schematic_graph(json_output::DesignB0ByteCounter&, const CompiledSchematicGraph&);
extern template bool write_compiled_schematic_graph(json_output::CompiledGraphByteCounter&,
                                                    const CompiledSchematicGraph&);

// Appends the graph to a buffer; a buffer that grows cannot fail.
bool serialize(const CompiledSchematicGraph& graph, json_output::JsonByteVec& buffer);

// Counts the same bytes against the design b0 output limit; the first refused piece ends the
// count with the counter's failure and its exceeded flag set.
bool count_design_b0(const CompiledSchematicGraph& graph, json_output::DesignB0ByteCounter& counter);

}  // namespace norvex::design::compiled_graph
