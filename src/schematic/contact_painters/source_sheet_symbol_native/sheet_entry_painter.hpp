#pragma once

// One sheet entry of a sheet symbol: its shape (an offset tinted copy first when the entry
// carries a harness) and its name beside it, with bars over negated characters; and a sheet
// symbol's SheetName and FileName, each one draw_text command.

#include <cstdint>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/painters/source_sheet_entry_geometry/sheet_entry_shapes.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct SheetEntryRecord;
}

namespace norvex::schematic {

struct SheetEntryGetter {
  Slot entry = 0;
  Slot symbol = 0;
  NativeIntPoint connection;
  std::int64_t side = 0;
};

SourceRenderResult<void> paint_sheet_entry(const SheetEntryGetter& getter, const SourceView& view,
                                           const SheetEntryPaints& paints, FontRegistry& registry, PaintSink& sink);
SourceRenderResult<void> paint_sheet_entry_name(const SheetEntryGetter& getter, const sch::SheetEntryRecord& entry,
                                                const SourceView& view, std::uint32_t text_color,
                                                FontRegistry& registry, PaintSink& sink);

// A SheetName or FileName in the colour resolved for it.
SourceRenderResult<void> paint_sheet_symbol_field(Slot slot, const SourceView& view, std::uint32_t color,
                                                  FontRegistry& registry, PaintSink& sink);

}  // namespace norvex::schematic
