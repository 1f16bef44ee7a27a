#pragma once

// How the compiled schematic graph and its physical page metadata are read back from the
// two-element array [graph, [page metadata rows]] its writer makes: every member required, the
// three header members only with their own texts, unknown and repeated members refused, each
// row list by its row's reader.

#include <utility>
#include <vector>

#include "core/json_read/row_reader.hpp"
#include "design/compiled_graph/compiled_schematic_graph.hpp"
#include "design/compiled_graph/graph_a0_json.hpp"
#include "design/json_input/graph_row_readers.hpp"

namespace norvex::core::json_read {

template <>
struct JsonRow<design::compiled_graph::CompiledSchematicGraph> {
  static constexpr std::string_view kMembers[] = {"schema",
                                                  "type",
                                                  "identity_namespace",
                                                  "unit_definitions",
                                                  "page_definitions",
                                                  "unit_occurrences",
                                                  "page_occurrences",
                                                  "hierarchy_occurrences",
                                                  "component_occurrences",
                                                  "local_net_occurrences",
                                                  "terminal_occurrences",
                                                  "hierarchy_terminal_bindings",
                                                  "graphical_artifact_links"};
  static constexpr RowShape shape{"CompiledSchematicGraph", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::compiled_graph::CompiledSchematicGraph& g, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, design::compiled_graph::kCompiledSchematicGraphA0Schema, ctx);
      case 1: return read_constant_tag(in, "sch.compiled_schematic_graph", ctx);
      case 2: return read_constant_tag(in, "sch.compiled_schematic_graph.a0", ctx);
      case 3: return read_value(in, g.unit_definitions, ctx);
      case 4: return read_value(in, g.page_definitions, ctx);
      case 5: return read_value(in, g.unit_occurrences, ctx);
      case 6: return read_value(in, g.page_occurrences, ctx);
      case 7: return read_value(in, g.hierarchy_occurrences, ctx);
      case 8: return read_value(in, g.component_occurrences, ctx);
      case 9: return read_value(in, g.local_net_occurrences, ctx);
      case 10: return read_value(in, g.terminal_occurrences, ctx);
      case 11: return read_value(in, g.hierarchy_terminal_bindings, ctx);
      default: return read_value(in, g.graphical_artifact_links, ctx);
    }
  }
};

}  // namespace norvex::core::json_read

namespace norvex::design::compiled_graph::projection_parts {

struct GraphPair {
  CompiledSchematicGraph graph;
  std::vector<json_output::PhysicalPageMetadata> physical_page_metadata;
};

// The two elements of the pair, the reader standing just after its opening bracket; the caller
// then requires the closing bracket and nothing after it but white space.
bool deserialize_compiled_schematic_graph(core::JsonTextReader& in, GraphPair& pair, core::json_read::ReadContext& ctx);

}  // namespace norvex::design::compiled_graph::projection_parts
