#pragma once

#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// The fields shown for a record in the interop JSON, as texts viewing the record's kept fields
// and `serialized`, its serialize_schematic_record result (or the kept fields themselves, for a
// record known to write them back unchanged), replacing what `out` held: the kept
// fields in their order with the values written back, then the written fields that were not
// kept, with the few fields a kind shows last moved to the end.
void record_json_field_texts(const SchRecord& record, const RawFields& serialized, std::vector<FieldText>& out);

// What a record that kept no fields (one built rather than read) shows: what it writes with the
// few fields a kind shows last moved to the end, or what it writes as it is.
enum class UnkeptRecordFields { LastFieldsMoved, AsWritten };

// The fields shown for one record after another: each read writes the record back
// (serialize_schematic_record) and keeps what it wrote, which the texts view, until the next; a
// record written back as the fields it holds has those viewed where it holds them.
class RecordJsonFieldTexts {
 public:
  SchResult<void> read(const SchRecord& record, UnkeptRecordFields unkept = UnkeptRecordFields::LastFieldsMoved);
  // The same for a record known to write back exactly the fields it keeps, without writing it.
  void read_kept(const SchRecord& record);
  const std::vector<FieldText>& fields() const { return fields_; }
  // Lets go of what the last record read left here, its written fields' share of the stream
  // they were read from above all, keeping only the room of the list.
  void let_go();

 private:
  RawFields serialized_;
  std::vector<FieldText> fields_;
};

}  // namespace norvex::sch
