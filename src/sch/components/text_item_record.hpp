#pragma once

#include <cstdint>
#include <string_view>

#include "sch/kind_fields/coordinates.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/record/record_kind.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// The short positioned text shared by SheetName (RECORD 32), FileName (33) and HarnessType (217).
struct TextItemRecord {
  RecordCommon common;
  SchPoint location;
  SchPoint location_as_read;
  bool location_present[4] = {false, false, false, false};
  // The two flags after the text take the room it leaves at its end.
  [[no_unique_address]] CompactTrackedText text;
  TrackedFlag is_hidden;
  TrackedFlag is_mirrored;
  TrackedText unique_id;
  TrackedInteger orientation;
  TrackedInteger justification;
  TrackedInteger text_horz_anchor;
  TrackedInteger text_vert_anchor;
  TrackedInteger color;
  TrackedInteger font_id;
  TrackedFlag auto_position;  // stored negated as NotAutoPosition
  bool from_record = false;
};
static_assert(sizeof(TextItemRecord) <= sizeof(RecordCommon) + 264);

// The template file of a sheet (RECORD 39).
struct TemplateRecord {
  RecordCommon common;
  TrackedText file_name;  // plain key only
  // Fixed colours that every template carries; the record does not store them.
  std::uint32_t color = 16711680;
  std::uint32_t area_color = 12632256;
  bool from_record = false;
};

SchResult<TextItemRecord> parse_text_item_record(const RawFields& fields);
SchResult<RawFields> write_text_item_record(const TextItemRecord& record, std::uint8_t record_number);
// A new SheetName, FileName or HarnessType; any other kind is a broken invariant.
TextItemRecord new_text_item_record(SchRecordKind kind, std::uint64_t& unique_id_state);
// Sets the FontID when it fits 16 bits; otherwise fails and leaves the record unchanged.
SchResult<void> set_text_item_font_id(TextItemRecord& record, std::int64_t font_id);

SchResult<TemplateRecord> parse_template_record(const RawFields& fields);
RawFields write_template_record(const TemplateRecord& record);

// Whether a sheet name such as "Repeat(S,1,4)" names a repeated channel.
bool is_repeat_sheet_name(const TextItemRecord& record);
bool is_repeat_sheet_name_text(std::string_view text);

}  // namespace norvex::sch
