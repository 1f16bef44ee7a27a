#pragma once

// How the rows of the schematic hierarchy a1 are read back from the document value the compiler
// builds: by the one reader of described rows, from the descriptions their writer walks
// (json_output/hierarchy_row_types.hpp); objects only, the members a row does not name kept as
// its additional properties, and failures without a place.

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "design/json_output/hierarchy_row_types.hpp"

namespace norvex::design::json_input {

// The "schema" member of the hierarchy: only "norvex_tembly.schematic_hierarchy.a1", as a text or
// as an object of that one member whose value is null.
bool read_hierarchy_schema_tag(core::JsonValue& in, core::json_read::ReadContext& ctx);

}  // namespace norvex::design::json_input
