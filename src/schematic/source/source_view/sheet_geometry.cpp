/*
 * Turns a sheet record into page geometry. sheet_zone_counts takes size, margin and zone counts
 * either from the record's custom fields or from a row of the standard table, then applies the
 * orientation, and only after that derives the rectangles and the title corner, so both sources
 * share one path. sheet_style and sheet_size_name read the same constant table, which is the only
 * data kept here.
 */
#include "schematic/source/source_view/sheet_geometry.hpp"

#include <algorithm>
#include <array>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "sch/primitives/sheet_header_record.hpp"

namespace norvex::schematic {

namespace {

// A row's position is the stored SheetStyle value, so rows cannot be reordered: 13 has to stay
// "OrCAD A". The longest side, 4460, becomes 446,000,000 fine units and still fits 32 bits.
constexpr std::array<SheetStyle, 18> kSheetStyles = {{
    {"A4", 1150, 760, 20, 4, 4},       {"A3", 1550, 1110, 20, 8, 4},      {"A2", 2230, 1570, 30, 8, 4},
    {"A1", 3150, 2230, 30, 12, 4},     {"A0", 4460, 3150, 40, 16, 4},     {"A", 950, 750, 20, 4, 4},
    {"B", 1500, 950, 20, 6, 4},        {"C", 2000, 1500, 30, 6, 4},       {"D", 3200, 2000, 30, 8, 4},
    {"E", 4200, 3200, 40, 16, 4},      {"Letter", 1100, 850, 20, 4, 4},   {"Legal", 1400, 850, 20, 4, 4},
    {"Tabloid", 1700, 1100, 20, 6, 4}, {"OrCAD A", 990, 790, 20, 4, 4},   {"OrCAD B", 1540, 990, 20, 6, 4},
    {"OrCAD C", 2060, 1560, 30, 6, 4}, {"OrCAD D", 3260, 2060, 30, 8, 4}, {"OrCAD E", 4280, 3280, 40, 16, 4},
}};

// Guards only the narrowing to 32 bits; zero and negative counts pass.
bool zone_count_fits(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

const SheetStyle* sheet_style(std::int64_t index) {
  return index >= 0 && index < static_cast<std::int64_t>(kSheetStyles.size()) ? &kSheetStyles[index] : nullptr;
}

std::string_view sheet_size_name(std::int64_t index) {
  const SheetStyle* style = sheet_style(index);
  return style == nullptr ? "Custom" : style->name;
}

bool sheet_reference_zones_shown(const sch::SheetRecord& sheet) {
  return !sheet.reference_zones_off.value || (sheet.from_record && !sheet.reference_zones_off.present);
}

SourceRenderResult<SheetGeometry> sheet_zone_counts(const sch::SheetRecord& sheet) {
  std::int32_t x = 0, y = 0, margin = 0, zones_x = 0, zones_y = 0;
  if (sheet.use_custom_sheet.value) {
    if (!zone_count_fits(sheet.custom_x_zones.value) || !zone_count_fits(sheet.custom_y_zones.value)) {
      return std::unexpected(SourceRenderError{SourceRenderError::InvalidGeometry{"native sheet zone count out of range"}});
    }
    x = native_coordinate(sheet.custom_x.whole.value, sheet.custom_x.fraction.value);
    y = native_coordinate(sheet.custom_y.whole.value, sheet.custom_y.fraction.value);
    margin = native_coordinate(sheet.custom_margin_width.whole.value, sheet.custom_margin_width.fraction.value);
    zones_x = static_cast<std::int32_t>(sheet.custom_x_zones.value);
    zones_y = static_cast<std::int32_t>(sheet.custom_y_zones.value);
  } else {
    // The record layer holds SheetStyle to 0..17; anything else reads as the first row.
    const SheetStyle& style = sheet_style(sheet.sheet_style.value) ? *sheet_style(sheet.sheet_style.value) : kSheetStyles[0];
    x = style.width * 100000;
    y = style.height * 100000;
    margin = style.margin * 100000;
    zones_x = style.zones_x;
    zones_y = style.zones_y;
  }
  SheetGeometry g;
  const bool portrait = sheet.workspace_orientation.value == 1;
  g.width = portrait ? y : x;
  g.height = portrait ? x : y;
  // The zone counts turn with the page: A3 has 8 by 4 zones in landscape and 4 by 8 in portrait.
  if (portrait) std::swap(zones_x, zones_y);
  // A custom size may be negative. Taking min and max against 0 keeps x0 <= x1, so a width of
  // -100,000,000 spans -100,000,000 to 0.
  g.outer = {std::min(0, g.width), std::min(0, g.height), std::max(0, g.width), std::max(0, g.height)};
  const bool zones = sheet_reference_zones_shown(sheet);
  if (zones) {
    g.inner = {wrapping_add_i32(g.outer.x0, margin), wrapping_add_i32(g.outer.y0, margin),
               wrapping_sub_i32(g.outer.x1, margin), wrapping_sub_i32(g.outer.y1, margin)};
    g.zone_count_x = zones_x;
    g.zone_count_y = zones_y;
  } else {
    g.inner = g.outer;
  }
  // Measured from the signed width, and inset by the margin even when the zone band is off.
  g.title_anchor_x = wrapping_sub_i32(g.width, margin);
  g.title_anchor_y = margin;
  // The subtraction is done in 64 bits, since the distance between two 32-bit edges can exceed 32
  // bits.
  g.has_inner_area = std::int64_t{g.inner.x1} - g.inner.x0 > 0 && std::int64_t{g.inner.y1} - g.inner.y0 > 0;
  g.reference_zone_style = sheet.reference_zone_style.value;
  g.system_font = sheet.system_font.value;
  return g;
}

}  // namespace norvex::schematic
