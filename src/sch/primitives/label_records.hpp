#pragma once

#include <cstdint>

#include "sch/kind_fields/graphical_common.hpp"

namespace norvex::sch {

// The record of a Label (RECORD 4) and of a Hyperlink (RECORD 226); the record variant tells
// the two kinds apart and the writer is given the RECORD number.
struct LabelRecord {
  GraphicalCommon graphical;
  // The flag after the text takes the room it leaves at its end.
  [[no_unique_address]] CompactTrackedText text;
  TrackedFlag is_mirrored;
  CompactTrackedText url;
  // The reader keeps these within a signed short, 0 to 3 and 0 to 8, and the font setter
  // refuses any other id.
  TrackedShort font_id;
  TrackedByte orientation;
  TrackedByte justification;
};
static_assert(sizeof(LabelRecord) <= sizeof(GraphicalCommon) + 48);

// The fields' values must already be trimmed.
SchResult<LabelRecord> parse_label_record(RawFields fields);
SchResult<RawFields> write_label_record(const LabelRecord& record, std::uint8_t record_number);
LabelRecord new_label_record(std::uint64_t& state);

}  // namespace norvex::sch
