#pragma once

#include "sch/record/sch_record.hpp"

namespace norvex::sch::json {

// Whether a record just read, not edited since, is known to be written back
// (serialize_schematic_record) as exactly the fields it keeps, so that what it writes can be
// shown without writing it. Known for the common kinds when every field is one the kind's writer
// leaves as stored, under its usual spelling, with a value in the plain form the writer keeps
// and the record writer's width checks pass; false for anything else, which is then written
// back to be shown.
bool read_record_writes_back_kept_fields(const SchRecord& record);

}  // namespace norvex::sch::json
