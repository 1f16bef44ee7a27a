#pragma once

#include <vector>

#include "sch/raw_fields.hpp"
#include "sch/record/sch_record.hpp"

namespace norvex::sch {

// The fields shown for a record in the interop JSON, as texts viewing the record's kept fields
// and `serialized`, its serialize_schematic_record result, replacing what `out` held: the kept
// fields in their order with the values written back, then the written fields that were not
// kept, with the few fields a kind shows last moved to the end.
void record_json_field_texts(const SchRecord& record, const RawFields& serialized, std::vector<FieldText>& out);

}  // namespace norvex::sch
