#pragma once

// The design products' rows are written by the one writer of described rows
// (core/json_rows/row_writer.hpp); a diagnostic inside one by write_diagnostic.

#include "core/json_rows/row_writer.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/row_fields.hpp"

namespace norvex::design::json_output {

using core::json_rows::write_json;
using core::json_rows::write_named_value;
using core::json_rows::write_row;
using core::json_rows::write_row_field;
using core::json_rows::write_row_fields;
using core::json_rows::write_row_in_name_order;
using core::json_rows::write_row_value;
using core::json_rows::write_value;


// A design row is written by the one writer of described rows, through this name: each sink's
// writer of a row is generated once (row_writers.cpp and the row lists beside it) and declared
// where the row is, so that no other unit generates it again.
template <class Sink, DescribedRow Row>
bool write_json(Sink& sink, const Row& row) {
  return core::json_rows::write_row(sink, row);
}

}  // namespace norvex::design::json_output
