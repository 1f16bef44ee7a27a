#pragma once

#include <cstdint>
#include <string>

#include "sch/components/distance_from_top.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

enum class HarnessTextStyle : std::uint8_t { Full, Prefix };

// One named entry on the edge of a harness connector (RECORD 216).
struct HarnessEntry {
  RecordCommon common;
  std::string text_style_as_read;  // "Full" or "Prefix"
  TrackedText name;
  TrackedText harness_type;
  TrackedText unique_id;  // the UniqueID as read, with its presence flags
  TrackedInteger side;
  TrackedInteger color;
  TrackedInteger area_color;
  TrackedInteger text_color;
  TrackedInteger text_font_id;
  DistanceFromTop distance_from_top;
  bool from_record = false;
  HarnessTextStyle text_style = HarnessTextStyle::Full;
};

SchResult<HarnessEntry> parse_harness_entry(const RawFields& fields);
SchResult<RawFields> write_harness_entry(const HarnessEntry& record);
// Sets the text font when it fits 16 bits; otherwise fails and leaves the entry unchanged.
SchResult<void> set_harness_entry_text_font_id(HarnessEntry& record, std::int64_t font_id);

}  // namespace norvex::sch
