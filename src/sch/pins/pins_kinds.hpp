#pragma once

#include <cstdint>

#include "sch/pins/pin.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// The record core's entry points into the Pin record kind (RECORD 2).

inline RecordCommon& record_common_of(Pin& r) { return r.common; }
inline const RecordCommon& record_common_of(const Pin& r) { return r.common; }

// A text pin record; the pin keeps the (value-trimmed) field map in its common part.
SchResult<Pin> parse_pin_record(RawFields fields);
// The field map of a text pin record, from the pin's kept fields.
SchResult<RawFields> write_pin_record(const Pin& record);
// A new pin with the authoring defaults, drawing its identity from `state`.
SchResult<Pin> author_pin_record(std::uint64_t& state);

}  // namespace norvex::sch
