#pragma once

// The No-ERC marker: one of five fixed symbols around its location (three crosses, a check box
// on a stem, a filled triangle), in its colour, grey when the marker is inactive.

#include <cstdint>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

SourceRenderResult<void> paint_no_erc(Slot slot, const SourceView& view, PaintSink& sink, std::uint32_t color);

}  // namespace norvex::schematic
