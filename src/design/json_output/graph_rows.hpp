#pragma once

// The writer of the compiled schematic graph a0's rows and of the physical page metadata beside
// it: each row as its description in graph_row_types.hpp lists its members; the same writer runs
// on every sink. The types are in graph_row_types.hpp, which a user that only builds or reads
// them includes instead.

#include "design/json_output/graph_row_types.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_keys.hpp"

namespace norvex::design::json_output {

template <class Sink>
bool write_json(Sink& sink, const GraphRowId& id) {
  return write_string(sink, id.view());
}

}  // namespace norvex::design::json_output
