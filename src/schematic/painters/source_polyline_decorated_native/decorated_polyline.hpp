#pragma once

// A Polyline record drawn as its body, one command per segment, and the line-end shapes at its
// first and last vertices; the cost of every command is tested before the first is pushed.

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct PolylineRecord;
}

namespace norvex::schematic {

SourceRenderResult<paint_ir::Stroke> decorated_polyline_stroke(std::uint64_t slot, const NativeShapeFrame& frame,
                                                               std::int64_t width_class, std::int64_t line_style,
                                                               std::uint32_t color);
// The direction from `from` to `to` in degrees within [0, 360), single precision; a vector
// shorter than 1e-5 on both axes points at 0.
float line_end_direction(NativeIntPoint from, NativeIntPoint to);
// (previous, last) of the end segment, a repeated last vertex skipped; when no earlier vertex is
// left the previous point is the last itself, a zero-length end that points at 0.
std::pair<NativeIntPoint, NativeIntPoint> last_segment_points(std::span<const NativePoint> vertices);
// The end shapes' size unit: (LineShapeSize + 1) times the class's pen width, 100000 for class 0.
std::int32_t line_end_unit(std::int64_t width_class, std::int64_t shape_size);

SourceRenderResult<void> paint_decorated_polyline(std::uint64_t slot, const sch::PolylineRecord& polyline,
                                                  const NativeShapeFrame& frame, std::uint32_t color, PaintSink& sink);

// The same on an admitted view.
SourceRenderResult<void> paint_decorated_polyline(Slot slot, const SourceView& view, std::uint32_t color, PaintSink& sink);

}  // namespace norvex::schematic
