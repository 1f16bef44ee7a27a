#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/fields/written_back_form.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::sch {

// Whether a record just read, not edited since, is known to be written back by its kind's
// writer as exactly the fields it keeps, so that writing it can copy its stored bytes and
// showing it need not write it. Known for the common kinds when every field is one the kind's
// writer leaves as stored, under its usual spelling, with a value in the plain form the writer
// keeps and the record writer's width checks pass; false for anything else, which then goes
// through the writer.
bool read_record_writes_back_kept_fields(const SchRecord& record);

// What the check below learns of fields it finds written back as they are, field by field, as
// it resolves each key to its kind's: the form each value has, in stored order, and the owner
// index they store. Whoever shows or places such a record unparsed reads them here rather than
// looking the fields up and reading their numbers again. One reading serves record after record.
class WrittenBackReading {
 public:
  // One form per field of the fields last read, in their order.
  std::span<const WrittenBackForm> forms() const { return forms_; }
  // Their OwnerIndex, 0 when they store none.
  std::int32_t owner_index() const { return owner_index_; }

 private:
  friend struct WrittenBackReadingAccess;
  std::vector<WrittenBackForm> forms_;
  std::int32_t owner_index_ = 0;
};

// The same for the fields of a record of `kind` read from a stream and not yet parsed: when
// true, the parser accepts the record as a record of written_back_variant(kind), keeps exactly
// these fields, and read_record_writes_back_kept_fields holds for it.
bool read_fields_write_back_as_kept(const RawFields& fields, SchRecordKind kind);
// The same, with what the check learns of the fields left in `reading` when they are taken (and
// the reading unspecified when they are not).
bool read_fields_write_back_as_kept(const RawFields& fields, SchRecordKind kind, WrittenBackReading& reading);
// For fields that passed read_fields_write_back_as_kept as a record of `kind` when they were read
// and have not changed since (a record held as the fields it was read from): the same reading,
// found from their keys alone, without checking their values again. For no other fields: false
// for fields with a key not of the kind's, the reading then unspecified.
bool read_written_back_fields_again(const RawFields& fields, SchRecordKind kind, WrittenBackReading& reading);
// The variant of a record of `kind` whose fields pass read_fields_write_back_as_kept.
SchRecordVariant written_back_variant(SchRecordKind kind);

}  // namespace norvex::sch
