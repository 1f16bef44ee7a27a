#pragma once

// A net label drawn as one draw_text command, preceded by a bar over every negated character.

#include <cstdint>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

SourceRenderResult<void> paint_net_label(Slot slot, const SourceView& view, std::uint32_t color,
                                         FontRegistry& registry, PaintSink& sink);

}  // namespace norvex::schematic
