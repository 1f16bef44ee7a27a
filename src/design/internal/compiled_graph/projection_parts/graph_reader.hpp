#pragma once

// How the compiled schematic graph and its physical page metadata are read back from the
// two-element array [graph, [page metadata rows]] its writer makes: every member of the graph's
// description (json_rows.hpp) required, the three header members only with their
// own texts, unknown and repeated members refused, each row list by its row's reader.

#include <utility>
#include <vector>

#include "core/json_read/row_reader.hpp"
#include "design/internal/json_input/graph_row_readers.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

struct GraphPair {
  CompiledSchematicGraph graph;
  std::vector<json_output::PhysicalPageMetadata> physical_page_metadata;
};

// The two elements of the pair, the reader standing just after its opening bracket; the caller
// then requires the closing bracket and nothing after it but white space.
bool deserialize_compiled_schematic_graph(core::JsonTextReader& in, GraphPair& pair, core::json_read::ReadContext& ctx);

}  // namespace norvex::design::internal::compiled_graph::projection_parts
