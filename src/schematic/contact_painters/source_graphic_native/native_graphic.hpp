#pragma once

// The painter of graphics and annotations met one by one (on the sheet, in templates and in
// components): it resolves the colours an object is drawn in (a caller's override, the compile
// mask, its own colour), checks that the record is of a family it draws, and draws Beziers, pies,
// lines and manual junctions itself or hands the object to its family's painter.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

class ImageResourceRegistry;

// A composite painter's inks: each colour replaces the object's own when its flag is set.
struct GraphicColorOverride {
  bool line = false;
  std::uint32_t line_color = 0;
  bool area = false;
  std::uint32_t area_color = 0;
};

// The painters of families whose folders sit beside this one, bound by the page's painter table.
// An unbound entry refuses its object as an unimplemented family.
struct NativeGraphicPainters {
  std::function<SourceRenderResult<void>(Slot, const SourceView&, std::uint32_t, PaintSink&)> ieee_symbol;
  // Border colour and whether metafiles may play; gives the appearance reason it noted, if any.
  std::function<SourceRenderResult<std::optional<std::string_view>>(Slot, const SourceView&, FontRegistry&,
                                                                    ImageResourceRegistry*, std::uint32_t, bool,
                                                                    PaintSink&)>
      image;
  // Whether the Label at the slot names a document literal (root, slot).
  std::function<bool(const SourceDocument&, Slot, Slot)> document_literal_reference;
};

// The colour of an object drawn in `own`: the override when set, else the dimmed sheet colour
// when the view masks the slot, else `own`.
std::uint32_t view_object_color(bool forced, std::uint32_t forced_color, Slot slot, std::uint32_t own,
                                const SourceView& view, std::uint32_t sheet_area);

// Draws the object at `slot` into the group its caller opened.
SourceRenderResult<void> paint_native_graphic(const SourceDocument& document, Slot slot, const SourceView& view,
                                              const std::optional<GraphicColorOverride>& override_colors,
                                              FontRegistry& fonts, ImageResourceRegistry* images, bool emf_playback,
                                              const NativeGraphicPainters& painters, PaintSink& sink);

}  // namespace norvex::schematic
