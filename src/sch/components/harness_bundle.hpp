#pragma once

#include <cstdint>

#include "sch/fields/tracked_field.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// A bundle of a harness drawn as a polyline (RECORD 111): the wire data plus a length in
// fraction units (1/100000 of a whole unit), a drawn length, the objects at its two ends and
// three flags.
struct HarnessBundle {
  WireData wire;
  TrackedText end_vertex1_object;
  TrackedText end_vertex2_object;
  TrackedInteger drawn_length;
  std::int64_t length = 0;
  std::int64_t length_as_read = 0;
  std::int32_t short_length = 0;  // Length and Length_Frac combined as read
  TrackedBool is_length_set_manually;
  TrackedBool show_break_symbol;
  TrackedBool designator_locked;
};

SchResult<HarnessBundle> parse_harness_bundle(const RawFields& fields);
SchResult<RawFields> write_harness_bundle(const HarnessBundle& record);

}  // namespace norvex::sch
