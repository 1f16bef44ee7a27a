#pragma once

#include <string_view>

#include "sch/raw_fields.hpp"
#include "sch/sch_error.hpp"
#include "sch/sch_record.hpp"

namespace norvex::sch {

// The refusal of the FileHeader record, which containers read through their own header model.
SchError header_record_error(std::string_view verb);

// The field map with every value trimmed of white space at both ends; unchanged (stored bytes
// kept) when nothing needs trimming or when any key or value contains "%UTF8%".
RawFields trim_field_values(RawFields fields);

// Types a field map by its RECORD number and hands it to the kind's parser.
SchResult<SchRecord> parse_record_by_kind(RawFields fields);
// The same after folding "%UTF8%" twins into their plain fields (or trimming values); the
// record's kept field map is then brought back to its stored form and bytes.
SchResult<SchRecord> parse_schematic_record(RawFields fields);
// The field map of a typed record, checked to hold storable anchor points.
SchResult<RawFields> serialize_schematic_record(const SchRecord& record);

}  // namespace norvex::sch
