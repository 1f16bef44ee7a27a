#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sch/kind_fields/anchor_point.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/sch_error.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

// A kind's read or authored record as a record of the variant, or its error.
template <SchRecordVariant Variant, class T>
SchResult<SchRecord> as_record(SchResult<T> result) {
  if (!result) return platform::forward_error(result);
  return SchRecord::make<Variant>(std::move(*result));
}

// The refusal of the FileHeader record, which containers read through their own header model.
SchError header_record_error(std::string_view verb);

// Types a field map by its RECORD number and hands it to the kind's parser.
SchResult<SchRecord> parse_record_by_kind(RawFields fields);
// The same after folding "%UTF8%" twins into their plain fields (or trimming values); the
// record's kept field map is then brought back to its stored form and bytes.
// Fields read from a stream that their kind accepts and writes back as they are give a record
// held as those fields, typed when first asked for (see SchRecord).
SchResult<SchRecord> parse_schematic_record(RawFields fields);
// The same, typed now whatever the fields.
SchResult<SchRecord> parse_schematic_record_now(RawFields fields);
// Location and then Corner must fit their fields: whole parts signed 16-bit, fractions signed
// 32-bit, X before Y.
SchResult<void> check_anchor_points(const AnchorPoints& points);
// The field map of a typed record, checked to hold storable anchor points. A record not changed
// since it was read gives its kept fields when its kind writes back exactly those.
SchResult<RawFields> serialize_schematic_record(const SchRecord& record);
// Appends the framed record as `append_raw_record` frames what `serialize_schematic_record`
// gives; a record held as its fields and unchanged is framed from them without a copy.
SchResult<void> append_schematic_record(std::string& out, const SchRecord& record, std::size_t index);
// The field map the record's kind writes from its typed fields, whether or not it changed.
SchResult<RawFields> serialize_typed_fields(const SchRecord& record);

}  // namespace norvex::sch
