#pragma once

// How the system source of a definition is read back from its held value: every record requires
// all the members its description (json_output/system_source_types.hpp) lists and refuses
// others; bindings and link endpoints are told apart by trying their forms in order.

#include "core/json_read/row_reader.hpp"
#include "design/json_input/described_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_output/system_source_types.hpp"

