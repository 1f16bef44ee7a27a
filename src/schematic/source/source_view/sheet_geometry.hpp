#pragma once

// The page of a native sheet record: its paper size after orientation, the sheet rectangle,
// the inner rectangle inside the reference-zone band, the zone counts and the title block's
// corner, in fine units (1/100,000 of the record's whole unit of 10 mil).

#include <cstdint>
#include <string_view>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::sch {
struct SheetRecord;
}

namespace norvex::schematic {

using source_document::IntRect;
using source_document::SheetGeometry;

struct SheetStyle {
  std::string_view name;
  std::int32_t width = 0;  // native units, landscape
  std::int32_t height = 0;
  std::int32_t margin = 0;
  std::int32_t zones_x = 0;
  std::int32_t zones_y = 0;
};
// The standard sheet of a SheetStyle 0 to 17; nothing beyond.
const SheetStyle* sheet_style(std::int64_t index);
// The size name a title block shows: the style's name, "Custom" for an index beyond the table.
std::string_view sheet_size_name(std::int64_t index);

// Whether the sheet has a reference-zone band. A sheet read from a file without the
// ReferenceZonesOn key shows its zones, as the suite prints such sheets; a key that holds
// anything but "T", or a sheet made here with the flag clear, has none.
bool sheet_reference_zones_shown(const sch::SheetRecord& sheet);

// InvalidGeometry "native sheet zone count out of range" for a custom sheet whose zone counts
// leave the signed 32-bit range; nothing else fails.
SourceRenderResult<SheetGeometry> sheet_zone_counts(const sch::SheetRecord& sheet);

}  // namespace norvex::schematic
