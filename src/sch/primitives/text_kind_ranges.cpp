/*
 * Reads integer fields that must lie in a fixed range and writes back those that were stored or
 * edited. The named readers all go through read_checked_integer, which turns an out-of-range value
 * into an error instead of clamping it.
 */
#include "sch/primitives/text_kind_ranges.hpp"

#include "platform/forward_error.hpp"

namespace norvex::sch {

SchResult<TrackedInteger> read_checked_integer(const RawFields& fields, std::string_view key, std::int64_t maximum,
                                           std::string_view reason) {
  const TrackedInteger read = read_i64_field(fields, key);
  // Absent and unparsable keys have already become 0 here, so they pass. With a maximum of 8, 8 is
  // accepted and 9 refused.
  if (read.value < 0 || read.value > maximum) return std::unexpected(invalid_geometry_value(key, reason));
  return read;
}

SchResult<TrackedInteger> read_orientation_field(const RawFields& fields) {
  return read_checked_integer(fields, "Orientation", 3, "expected an orientation from 0 through 3");
}

SchResult<TrackedInteger> read_justification_field(const RawFields& fields) {
  return read_checked_integer(fields, "Justification", 8, "expected a justification from 0 through 8");
}

SchResult<TextPlacement> read_text_placement(const RawFields& fields) {
  auto orientation = read_orientation_field(fields);
  // Orientation is checked first, so it is the one reported when both are bad. Narrowing to a byte
  // loses nothing after the checks.
  if (!orientation) return platform::forward_error(orientation);
  auto justification = read_justification_field(fields);
  if (!justification) return platform::forward_error(justification);
  return TextPlacement{narrowed<std::uint8_t>(*orientation), narrowed<std::uint8_t>(*justification)};
}

void write_placed_integer(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                          std::string_view upper_key, const TrackedInteger& value) {
  if (changed(value) || value.present) {
    set_integer_field(from_record, upper_case_keys, out, key, upper_key, value.value, true);
  }
}

}  // namespace norvex::sch
