#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sch/kind_fields/field_access.hpp"
#include "sch/kind_fields/font_table.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/record/record_common.hpp"

namespace norvex::sch {

// A whole part and a fraction, each tracked on its own.
struct TrackedCoordParts {
  TrackedInteger whole;
  TrackedInteger fraction;
};

// The sheet header of a document (RECORD 31): its font list and sheet settings.
struct SheetRecord {
  RecordCommon common;
  std::vector<FontEntry> fonts;
  std::vector<FontEntry> fonts_as_read;
  TrackedInteger sheet_style;
  TrackedInteger document_border_style;
  TrackedInteger workspace_orientation;
  TrackedInteger display_unit;  // 0 or 1
  TrackedInteger reference_zone_style;
  TrackedCoordParts hot_spot_grid_size;
  TrackedInteger system_font;
  // The drawing code uses 12 whatever the record stores; the stored text stays unless edited.
  TrackedInteger sheet_number_space_size = tracked_integer(12);
  TrackedInteger color;
  TrackedInteger area_color;
  TrackedCoordParts snap_grid_size;
  TrackedCoordParts visible_grid_size;
  TrackedCoordParts custom_x;
  TrackedCoordParts custom_y;
  TrackedCoordParts custom_margin_width;
  TrackedInteger custom_x_zones;
  TrackedInteger custom_y_zones;
  TrackedBool use_mbcs = tracked_bool(true);
  TrackedBool is_boc;
  TrackedBool hot_spot_grid_on;
  TrackedBool border_on;
  TrackedBool title_block_on;
  TrackedBool snap_grid_on;
  TrackedBool visible_grid_on;
  TrackedBool use_custom_sheet;
  TrackedBool show_hidden_pins;
  TrackedBool show_template_graphics;
  TrackedBool reference_zones_off = tracked_bool(true);
  // TemplateFileName, TemplateVaultGUID, TemplateItemGUID, TemplateRevisionGUID,
  // TemplateVaultHRID, TemplateRevisionHRID.
  std::array<TrackedText, 6> template_fields;
  // ReleaseVaultGUID, ReleaseItemGUID, ItemRevisionGUID, PropsVaultGUID, PropsRevisionGUID,
  // FileVersionInfo.
  std::array<TrackedText, 6> release_fields;
  bool from_record = false;
};

SchResult<SheetRecord> parse_sheet_header_record(RawFields fields);
SchResult<RawFields> write_sheet_header_record(const SheetRecord& record);

TrackedInteger read_system_font(const RawFields& fields, std::size_t font_count);
TrackedCoordParts read_hot_spot_grid_size(const RawFields& fields, bool display_unit);
TrackedInteger read_i32_field(const RawFields& fields, std::string_view key);
std::array<TrackedText, 6> read_template_fields(const RawFields& fields);

}  // namespace norvex::sch
