#pragma once

// The sheet's grid lines, one family at a time in the frame's device space, and the reference
// zones of its border: a divider in each of two opposite margins and a label in each, numbers
// along the bottom and top, letters along the left and right.

#include <cstdint>
#include <string_view>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// Device pixels, single precision, y down.
struct NativeGridBox {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};
struct NativeGridSpec {
  NativeGridBox origin_box;  // vertical lines count from its min x, horizontal ones from its max y
  NativeGridBox clip_box;
  float step = 0;
  float inset = 0;
  bool vertical = false;
};

// One family of lines, each a two-point draw_lines with the given stroke and cost; a line on the
// near edge is drawn, one on the far edge not.
SourceRenderResult<void> emit_native_grid_lines(Slot slot, const NativeGridSpec& spec, const paint_ir::Stroke& stroke,
                                                const PaintCost& line_cost, double divisor, double y_origin,
                                                PaintSink& sink);

struct ZoneStyle {
  paint_ir::Stroke stroke;
  PaintCost line_cost;
  FontIdentityId font = 0;
  std::uint32_t color = 0;
  // Counted from the far end (from x1 leftward, from y1 downward).
  bool reversed = false;
};

// Columns 1, 2, 3 ... between the outer and inner rectangles of the sheet.
SourceRenderResult<void> paint_zone_numbers(Slot slot, std::int32_t columns, const source_document::SheetGeometry& sheet,
                                            const ZoneStyle& style, const SourceView& view, FontRegistry& registry,
                                            PaintSink& sink);
// Rows lettered so that the far row from the counting start is "A".
SourceRenderResult<void> paint_zone_letters(Slot slot, std::int32_t rows, const source_document::SheetGeometry& sheet,
                                            const ZoneStyle& style, const SourceView& view, FontRegistry& registry,
                                            PaintSink& sink);

}  // namespace norvex::schematic
