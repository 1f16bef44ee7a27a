#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sch/kind_fields/graphical_common.hpp"

namespace norvex::sch {

// The fields of a parameter that few records store. A record holds them out of line, and only
// when one of them was read or set, so that the many records without them stay small.
struct ParameterRareFields {
  TrackedText description;
  TrackedInteger read_only_state;
  TrackedInteger param_type;
  TrackedInteger text_horz_anchor;
  TrackedInteger text_vert_anchor;
  TrackedBool is_image_parameter;
};

// The record of a Designator (RECORD 34) and of a Parameter (RECORD 41): a named text placed
// with its owner.
struct ParameterRecord {
  GraphicalCommon graphical;
  // Each text leaves room at its end for the two flags after it.
  [[no_unique_address]] CompactTrackedText name;
  TrackedFlag is_hidden;
  TrackedFlag is_mirrored;
  [[no_unique_address]] CompactTrackedText text;
  TrackedFlag show_name;
  TrackedFlag allow_library_synchronize;   // negation of NotAllowLibrarySynchronize
  // The reader keeps these within 0 to 3, 0 to 8 and a signed short, and the font setter
  // refuses any other id.
  TrackedByte orientation;
  TrackedByte justification;
  TrackedShort font_id;
  TrackedFlag allow_database_synchronize;  // negation of NotAllowDatabaseSynchronize
  TrackedFlag auto_position;               // negation of NotAutoPosition (OverrideNotAutoPosition for designators)
  bool image_parameter = false;
  // Unset while every field of it is as a record without those keys reads.
  OutOfLine<ParameterRareFields> rare_fields;

  // Description, ReadOnlyState, ParamType, TextHorzAnchor, TextVertAnchor and IsImageParameter.
  const ParameterRareFields& rare() const { return rare_fields.value_or_default(); }
  // The same for a change; the record holds them from then on.
  ParameterRareFields& rare_mut() { return rare_fields.ensure(); }
};
// A document holds a designator and parameters per component: a change that grows the record
// should be a choice.
static_assert(sizeof(ParameterRecord) <= sizeof(GraphicalCommon) + 56);

// A named object with an orientation and a style (RECORD 43).
struct ParameterSetRecord {
  GraphicalCommon graphical;
  TrackedText name;
  // The reader keeps these within 0 to 3 and 0 to 1.
  TrackedByte orientation;
  TrackedByte style;
  std::vector<std::string> members;  // filled outside this record's reader; never written here
};

// The fields' values must already be trimmed.
SchResult<ParameterRecord> parse_parameter_record(RawFields fields, bool designator);
SchResult<RawFields> write_parameter_record(const ParameterRecord& record, std::uint8_t record_number, bool designator);
ParameterRecord new_parameter_record(std::uint64_t& state, bool designator);

SchResult<ParameterSetRecord> parse_parameter_set_record(RawFields fields);
SchResult<RawFields> write_parameter_set_record(const ParameterSetRecord& record);
ParameterSetRecord new_parameter_set_record(std::uint64_t& state);

}  // namespace norvex::sch
