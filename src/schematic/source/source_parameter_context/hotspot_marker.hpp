#pragma once

// The marker of an electrical hotspot: four tiny squares around the point, in a light blue
// tinted by the sheet's own background colour. The marker has a fixed size in device units, so
// it is built in the view's device space and converted back to mil.

#include <cstdint>
#include <string>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic::source_parameter_context {

// "#rrggbbff" of the sheet's AreaColor (red in the low byte) blended three quarters into the
// marker's base blue.
std::string hotspot_marker_color(std::uint32_t area_color);

// Every count times four, or the Limit of the first count that would not fit.
SourceRenderResult<PaintCost> quadruple_paint_cost(const PaintCost& cost);

// Pushes the four squares of the hotspot at `point` (native coordinates) of the object at
// `slot`, which must have a source link in the view. The squares are checked together before
// any is pushed.
SourceRenderResult<void> emit_hotspot_marker(std::uint64_t slot, NativeIntPoint point, const SourceView& view,
                                             PaintSink& sink);

}  // namespace norvex::schematic::source_parameter_context
