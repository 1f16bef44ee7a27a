#pragma once

// A harness connector drawn whole in its own group: its translucent body with the pointed tab at
// the primary connection position, the brace along the tab's side, the junction dots at its
// hotspots, then each entry in a group of its own (a dot at its attach point and its name), and
// last its harness type's label in a group of its own.

#include <array>
#include <cstdint>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The body's fifteen outline points, the far corners first and last and the tab's tip eighth:
// built for a tab on the left and turned onto the connector's side about the connection point.
// InvalidGeometry when a turned point cannot be placed.
SourceRenderResult<std::array<NativeIntPoint, 15>> harness_body_points(std::uint8_t side, NativeIntPoint connection,
                                                                       std::int32_t primary, std::int32_t edge,
                                                                       std::int32_t depth, std::int32_t tab_half);

// The colour text of the body: the area colour at alpha 0x7d.
std::string harness_body_color_text(std::uint32_t area_color);

SourceRenderResult<void> paint_native_harness(const SourceDocument& document, Slot slot, const SourceView& view,
                                              FontRegistry& fonts, PaintSink& sink);

}  // namespace norvex::schematic
