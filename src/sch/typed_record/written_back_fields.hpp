#pragma once

#include <optional>

#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::sch {

// Whether a record just read, not edited since, is known to be written back by its kind's
// writer as exactly the fields it keeps, so that writing it can copy its stored bytes and
// showing it need not write it. Known for the common kinds when every field is one the kind's
// writer leaves as stored, under its usual spelling, with a value in the plain form the writer
// keeps and the record writer's width checks pass; false for anything else, which then goes
// through the writer.
bool read_record_writes_back_kept_fields(const SchRecord& record);

// The same for the fields of a record of `kind` read from a stream and not yet parsed: when
// true, the parser accepts the record as a record of written_back_variant(kind), keeps exactly
// these fields, and read_record_writes_back_kept_fields holds for it.
bool read_fields_write_back_as_kept(const RawFields& fields, SchRecordKind kind);
// The variant of a record of `kind` whose fields pass read_fields_write_back_as_kept.
SchRecordVariant written_back_variant(SchRecordKind kind);

}  // namespace norvex::sch
