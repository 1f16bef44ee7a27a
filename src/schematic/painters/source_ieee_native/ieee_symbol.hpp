#pragma once

// A free-standing IEEE symbol: the three shapes drawn on a sheet (the arrow, the hysteresis
// loop and the large triangle) at the record's orientation, mirror and scale; every other
// symbol, and a scale the stored fields do not vouch for, is refused so the caller can fall back.

#include <cstdint>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

SourceRenderResult<void> paint_native_ieee_symbol(Slot slot, const SourceView& view, std::uint32_t color,
                                                  PaintSink& sink);

}  // namespace norvex::schematic
