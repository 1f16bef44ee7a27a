#pragma once

// Adding records to a symbol of a library being built.

#include <cstddef>

#include "sch/sch_error.hpp"
#include "sch/sch_record.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::extraction {

// Keeps the record's UniqueID when it is usable and no record of the library has it, else
// draws a new one that none has.
SchResult<void> ensure_unique_record_id(const schlib::SchLibrary& library, SchRecord& record);

// Adds a record under the symbol's root Component, with a library-unique UniqueID.
SchResult<void> add_symbol_record(schlib::SchLibrary& library, std::size_t symbol_position, SchRecord record);

}  // namespace norvex::sch::extraction
