#pragma once

#include <cstdint>
#include <string_view>

#include "sch/components/distance_from_top.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// Arrow kinds of a sheet entry by value: "Block & Triangle", "Triangle", "Arrow", "Arrow Tail".
std::string_view arrow_kind_name(std::int64_t value);

// A connection point on one edge of a sheet symbol (RECORD 16).
struct SheetEntryRecord {
  [[no_unique_address]] RecordCommon common;  // its texts take the room left at its end
  TrackedText name;
  TrackedText harness_type;
  TrackedText text_style;  // "Full" or "Prefix"
  std::int64_t arrow_kind = 0;
  std::int64_t arrow_kind_as_read = 0;
  TrackedText arrow_kind_text;  // its text as read is the name of the value as read
  TrackedText unique_id;
  TrackedInteger side;
  TrackedInteger io_type;
  TrackedInteger style;
  TrackedInteger color;
  TrackedInteger area_color;
  TrackedInteger text_color;
  TrackedInteger text_font_id;
  DistanceFromTop distance_from_top;
  bool from_record = false;
};

SchResult<SheetEntryRecord> parse_sheet_entry_record(const RawFields& fields);
SchResult<RawFields> write_sheet_entry_record(const SheetEntryRecord& record);
// Color, AreaColor and TextColor (unsigned 32-bit), then TextFontID (16-bit), each written when
// forced or changed; the keys shared by sheet entries and harness entries.
SchResult<void> write_entry_colours(RawFields& fields, const TrackedInteger& color, const TrackedInteger& area_color,
                                    const TrackedInteger& text_color, const TrackedInteger& text_font_id, bool force);
// Sets the text font when it fits 16 bits; otherwise fails and leaves the record unchanged.
SchResult<void> set_sheet_entry_text_font_id(SheetEntryRecord& record, std::int64_t font_id);

}  // namespace norvex::sch
