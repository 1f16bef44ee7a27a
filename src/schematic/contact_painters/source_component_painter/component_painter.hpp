#pragma once

// A placed component with everything it owns, in one source group: its own junction dots first
// (drawn last and moved there), then one group per scheduled child (graphics, pins with their
// deferred inner symbols, designator, parameters, text frames), then the constructor Comment's
// sourceless group.

#include <cstdint>
#include <string>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/contact_painters/source_graphic_native/native_graphic.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

struct ComponentInks {
  bool override_colors = false;
  std::uint32_t line_ink = 0;
  std::uint32_t area_ink = 0;
  std::uint32_t pin_ink = 0;
};

// The letters a part number shows after a designator: 1 is A, 26 Z, 27 AA, 703 AAA.
std::string part_suffix(std::int64_t part);

// The component's own junction dots, drawn after its children and moved in front of them in its
// group, so that every child lies over them.
SourceRenderResult<void> paint_component_junction_tail(const SourceDocument& document, const SourceView& view,
                                                       Slot component, PaintSink& sink);

// `graphics` are the neighbour painters the component's graphics are drawn with.
SourceRenderResult<void> paint_component(const SourceDocument& document, Slot slot, const SourceView& view,
                                         FontRegistry& fonts, ImageResourceRegistry* images,
                                         const NativeGraphicPainters& graphics, PaintSink& sink);

}  // namespace norvex::schematic

namespace norvex::schematic {

// A sheet template and everything it owns, each owned object in a group of its own inside the
// template's group; components inside it are painted as on the sheet.
SourceRenderResult<void> paint_template(const SourceDocument& document, Slot slot, const SourceView& view,
                                        FontRegistry& fonts, ImageResourceRegistry* images,
                                        const NativeGraphicPainters& graphics, PaintSink& sink);

}  // namespace norvex::schematic
