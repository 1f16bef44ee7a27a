#pragma once

// A sheet symbol, the box that stands for a child sheet: its body (three stacked boxes, or one
// box with the edges of two behind it, when the sheet name repeats the child), then each child
// in a group of its own: the entries along its edges in child order, its SheetName and its
// FileName; the sheet schedule puts the markers and junction dots on each.

#include <cstdint>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct SheetSymbolRecord;
}

namespace norvex::schematic {

// What the page decides for its sheet symbols. The imported document carries neither entry
// flag yet: harness-linked entries take the harness colours, and entries keep their stored arrow
// style instead of one derived from their IO type.
struct SheetSymbolPageFlags {
  PageJunctionSettings junctions;
  bool color_harness_entries = true;
  bool entry_io_arrows = false;
};
SheetSymbolPageFlags sheet_symbol_page_flags(const SourceDocument& document);

// The pen width of a body's LineWidth: 0, 1, 3 or 5 native units.
std::int64_t sheet_symbol_pen_width(std::int64_t line_width);

SourceRenderResult<void> paint_sheet_symbol(const SourceDocument& document, Slot slot, const SourceView& view,
                                            FontRegistry& fonts, PaintSink& sink);
SourceRenderResult<void> paint_sheet_symbol(const SourceDocument& document, Slot slot, const SourceView& view,
                                            const SheetSymbolPageFlags& flags, FontRegistry& fonts, PaintSink& sink);

struct SheetSymbolChildContext {
  const SourceView& view;
  PaintSink& sink;
  const SourceDocument& document;
  std::uint32_t sheet_area_color = 0;
  bool symbol_masked = false;
  Slot symbol_slot = 0;
  const sch::SheetSymbolRecord& symbol;
  FontRegistry& fonts;
  const SheetSymbolPageFlags& flags;
};
SourceRenderResult<void> paint_sheet_symbol_child(const SheetSymbolChildContext& context, Slot child);

}  // namespace norvex::schematic
