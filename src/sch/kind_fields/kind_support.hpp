#pragma once

#include "platform/invariant.hpp"

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "sch/kind_fields/coordinates.hpp"
#include "sch/fields/field_key.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// Small helpers that the component, hierarchy and harness kinds share.

// "%UTF8%" followed by the key.
// Removes the key and its "%UTF8%" twin.
void remove_text_key(RawFields& fields, std::string_view key);
// Appends (or replaces in place) under the key, spelled in ASCII upper case when the record
// stores its keys in upper case and the key is not present yet.
void set_styled(RawFields& fields, bool upper_case_keys, std::string_view key, std::string value);
// Removes the key and appends it again with the value.
void rewrite_styled(RawFields& fields, bool upper_case_keys, std::string_view key, std::string value);

// The value of an integer key when it fits 32 bits, else 0.
std::int64_t stored_i32_or_zero(const RawFields& fields, std::string_view key);

// A font number must fit 16 bits; otherwise InvalidValue with the number as its reason.
SchResult<void> check_font_id(std::string_view field, std::int64_t font_id);
// Sets a tracked font number after that check; the record is left unchanged on failure.
SchResult<void> set_font_id(TrackedInteger& font, std::string_view field, std::int64_t font_id);

// The reason of a harness orientation outside 0..3.
inline constexpr std::string_view kHarnessOrientationReason = "expected an orientation from 0 through 3";

// InvalidValue of the geometry checks, operation "parse-geometry-record".
SchError geometry_error(std::string_view field, std::string_view reason);
// A range check whose reason is "expected a value from 0 through {max}".
SchResult<void> check_through(std::string_view field, std::int64_t value, std::int64_t max);

// Broken invariants end the process through the platform's one facility.
using platform::check_invariant;

// The fields with every value trimmed, as the record core's reader does for the kinds.
RawFields trimmed_fields(const RawFields& fields);
// The UniqueID as read with its presence flags taken from the fields as stored: the record
// core's reader shows a kind a plain key for a stored "%UTF8%" twin, which a writer must not add.
TrackedText unique_id_as_stored(const TrackedText& unique_id, const RawFields& stored);

// The common part read from the trimmed fields, keeping the fields as stored for writing.
SchResult<RecordCommon> parse_common_keeping(const RawFields& trimmed, const RawFields& stored);

}  // namespace norvex::sch
