#pragma once

// How the rows of the schematic hierarchy a1 are read back from a value of the document: by the
// one reader of described rows, from the descriptions their writer walks
// (json_output/hierarchy_row_types.hpp). Every row and every object inside one comes as an
// object, the members it does not name kept as its additional properties; the document itself
// keeps none. Failures carry no place.

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "design/internal/json_output/hierarchy_row_types.hpp"
