#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sch/components/text_item_record.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// What a sheet symbol stands for: 0 Normal, 1 Device Sheet, 2 Design Item.
std::string_view sheet_symbol_type_name(std::int64_t value);

// The box on a parent sheet that stands for a child sheet (RECORD 15).
struct SheetSymbolRecord {
  RecordCommon common;
  SchPoint location;
  SchPoint location_as_read;
  bool location_present[4] = {false, false, false, false};
  TrackedInteger x_size;
  TrackedInteger x_size_frac;
  TrackedInteger y_size;
  TrackedInteger y_size_frac;
  TrackedInteger line_width;
  TrackedInteger color;
  TrackedInteger area_color;
  TrackedBool is_solid;
  TrackedBool show_hidden_fields;
  TrackedInteger symbol_type;
  std::string symbol_type_text;  // the name of the type as read
  TrackedText design_item_id;
  TrackedText source_library_name;
  TrackedText vault_guid;
  TrackedText item_guid;
  TrackedText revision_guid;
  TrackedText revision_name;
  std::string unique_id_as_read;  // "$$$" when none was stored
  bool unique_id_stored = false;
  bool from_record = false;
  // A new sheet symbol owns a new sheet name and file name; a parsed one finds the records that
  // it owns in the document.
  std::optional<TextItemRecord> sheet_name;
  std::optional<TextItemRecord> file_name;
};

SchResult<SheetSymbolRecord> parse_sheet_symbol_record(const RawFields& fields);
SchResult<RawFields> write_sheet_symbol_record(const SheetSymbolRecord& record);
// A zero fraction stays absent while it was absent and unchanged; a stored 0 is written back.
void write_fraction_field(RawFields& fields, std::string_view key, const TrackedInteger& value, bool forced);

}  // namespace norvex::sch
