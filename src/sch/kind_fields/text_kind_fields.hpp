#pragma once

#include <cstdint>
#include <string_view>

#include "sch/kind_fields/field_access.hpp"
#include "sch/fields/tracked_field.hpp"

namespace norvex::sch {

// Field writers shared by the text-bearing record kinds (labels, ports, parameters, notes,
// pins and the hierarchy texts).

// Writes a text key and drops its "%UTF8%" twin; the record encoder makes a new twin when the
// characters need one. An unedited text of a parsed record is left exactly as stored.
void write_text_field_dropping_twin(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                                    std::string_view upper_key, const TrackedText& text, bool force,
                                    bool write_when_authored);
void write_text_field_dropping_twin(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                                    std::string_view upper_key, const CompactTrackedText& text, bool force,
                                    bool write_when_authored);
// Writes "T" or "F"; never removes the key.
void write_bool_tf_field(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                         std::string_view upper_key, const TrackedBool& value, bool force);
// True writes "T"; a true turned false writes "F"; false that was false removes the key.
void write_bool_field_keep_f(bool upper_case_keys, RawFields& out, std::string_view key, std::string_view upper_key,
                             bool value, bool value_as_read);
// For a flag kept negated in the typed record (PortNameIsHidden kept as "name shown").
void write_negated_bool_field(bool upper_case_keys, RawFields& out, std::string_view key, std::string_view upper_key,
                              bool negated_value, bool negated_value_as_read);

// Reads a FontID by the rule of the text kinds into a tracked value.
TrackedInteger read_tracked_font_id(const RawFields& fields, std::int64_t default_id);
// Changes the FontID of a text record; ids outside the signed 16-bit range are refused and
// leave the record unchanged.
SchResult<void> set_tracked_font_id(TrackedInteger& font_id, std::int64_t new_id);
SchResult<void> set_tracked_font_id(TrackedShort& font_id, std::int64_t new_id);

}  // namespace norvex::sch
