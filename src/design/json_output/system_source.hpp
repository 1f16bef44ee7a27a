#pragma once

// The writer of the source of a definition that comes from a multi-board system: its modules,
// entries, pins, connections, physical connections, links with their endpoints, drawing
// associations and issues, each record as system_source_types.hpp lists its members. The types
// are in system_source_types.hpp, which a user that only builds or reads them includes instead.

#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source_types.hpp"
