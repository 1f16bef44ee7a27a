#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sch/anchor_point.hpp"
#include "sch/raw_fields.hpp"
#include "sch/record_common.hpp"
#include "sch/record_kind.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

class SchRecord;

// The the Pin record kind.
//
// Each typed record holds its RecordCommon, which keeps the record's whole field map, so a
// record whose kind code does not read a field still writes it back unchanged.

// Pin (RECORD 2).
struct Pin {
  RecordCommon common;
};

// Access to each kind's common part, whatever the kind nests it in.

inline RecordCommon& record_common_of(Pin& r) { return r.common; }
inline const RecordCommon& record_common_of(const Pin& r) { return r.common; }

// Parsers: each takes its own copy of the record's field map and keeps it in the record.
SchResult<Pin> parse_pin_record(RawFields fields);


// Writers: the field map of the record, starting from its kept fields; the record is unchanged.
SchResult<RawFields> write_pin_record(const Pin& record);

// New records with the defaults of their kind, drawing identities from `state`.
SchResult<Pin> author_pin_record(std::uint64_t& state);

// The payload of the pin's compact binary record (framed with mode byte 1 by the caller).
SchResult<std::string> encode_binary_pin(const Pin& pin);

}  // namespace norvex::sch
