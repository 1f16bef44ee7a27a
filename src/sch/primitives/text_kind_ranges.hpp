#pragma once

#include <cstdint>
#include <string_view>

#include "sch/kind_fields/field_access.hpp"

namespace norvex::sch {

// Range-checked readers and the placement writer shared by the text kinds.

// Orientation: 0 to 3, absent or unparsable 0.
SchResult<TrackedInteger> read_orientation_field(const RawFields& fields);
// Justification: 0 to 8, absent or unparsable 0.
SchResult<TrackedInteger> read_justification_field(const RawFields& fields);
// Both, at the width the text kinds keep them in; the first out of range is refused.
struct TextPlacement {
  TrackedByte orientation;
  TrackedByte justification;
};
SchResult<TextPlacement> read_text_placement(const RawFields& fields);
// Any integer key read as 0 when absent or unparsable, failing outside 0..maximum.
SchResult<TrackedInteger> read_checked_integer(const RawFields& fields, std::string_view key, std::int64_t maximum,
                                           std::string_view reason);

// Writes an integer when it changed or its key was present (so a stored key is always rewritten).
void write_placed_integer(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                          std::string_view upper_key, const TrackedInteger& value);
template <class T>
void write_placed_integer(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                          std::string_view upper_key, const TrackedNarrowInteger<T>& value) {
  write_placed_integer(from_record, upper_case_keys, out, key, upper_key,
                       TrackedInteger{value.value, value.value_as_read, value.present});
}

}  // namespace norvex::sch
