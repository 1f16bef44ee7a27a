#pragma once

// How the rows of the compiled schematic graph a0 are read back: each row type's tag and members
// come from its description (graph_row_types.hpp); a list of rows is read with
// core::json_read::read_value (or read_json), and a caller walking a collection itself takes one
// row at a time with next_element.

#include "design/json_input/described_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_output/graph_row_types.hpp"
